// InProcessTool.cpp: the tool's start and end inside a benchmark.
#include "InProcessTool.h"

#include "Startup.h"
#include "Unit1.h"

InProcessTool::InProcessTool(char* program) : argv_{program, nullptr}, app_(argc_, argvPtr_) {
    startTool(app_);
    Form1->Show();
}

void InProcessTool::end() {
    app_.EndProcess();
    Form1 = nullptr;
}
