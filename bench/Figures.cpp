// Figures.cpp: printing and keeping benchmark figures.
#include "Figures.h"

#include <cstdio>
#include <cstring>
#include <fstream>

// Collects figures and appends them to a file when the object is destroyed. The constructor
// compacts argv in place, so it must run before other parsers read argc and argv. Each added
// figure is printed at once and kept as a row for the destructor.
Figures::Figures(int& argc, char** argv) {
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        // A trailing --figures without a path is not consumed; it stays in argv for the next
        // parser.
        if (std::strcmp(argv[i], "--figures") == 0 && i + 1 < argc) {
            path_ = argv[++i];
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
}

Figures::~Figures() {
    if (path_.empty())
        return;
    std::ofstream file(path_, std::ios::app);
    for (const Row& row : rows_) {
        // Six significant digits: 1234567 is written as 1.23457e+06.
        char value[64];
        std::snprintf(value, sizeof value, "%.6g", row.value);
        file << row.section << '\t' << row.figure << '\t' << row.subject << '\t' << value << '\t'
             << row.unit << '\n';
    }
}

void Figures::add(const std::string& section, const std::string& figure, const std::string& subject,
                  double value, const std::string& unit) {
    std::printf("  %-22s %-28s %-10s %12.3f %s\n", section.c_str(), figure.c_str(), subject.c_str(),
                value, unit.c_str());
    std::fflush(stdout);
    rows_.push_back({section, figure, subject, unit, value});
}

void printContext(const char* program, const std::string& display) {
    std::printf("%s: %s build, private Xvfb %s\n", program, TAPWRIGHT_BUILD_TYPE, display.c_str());
    std::fflush(stdout);
}
