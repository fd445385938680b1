// InProcessTool.h: the tool inside a benchmark process, started and ended as main does it.
#pragma once

#include "TApplication.h"

// Starts in the tool's own order: toolkit, input objects, then the main window, shown.
class InProcessTool {
public:
    explicit InProcessTool(char* program);
    InProcessTool(const InProcessTool&) = delete;
    InProcessTool& operator=(const InProcessTool&) = delete;

    // Ends the process's forms as the tool's exit does; Form1 reads null afterwards.
    void end();

private:
    int argc_ = 1;
    char* argv_[2];
    char** argvPtr_ = argv_;
    TApplication app_;
};
