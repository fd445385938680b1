// CallgrindRuns.cpp: callgrind_control for the benchmark's own programs.
#include "CallgrindRuns.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Returns everything the command wrote to stdout, or an empty string when it could not be started.
// pclose waits for the command to end, so callers also use this to run one for its effect.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

pid_t parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command in parentheses may hold blanks: the fields after the last ')' are plain.
    const std::size_t close = line.rfind(')');
    // No parenthesis means that the process has gone and its stat could not be read; the 0 then
    // ends the walk in descendsFromUs.
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

bool descendsFromUs(pid_t pid) {
    const pid_t self = getpid();
    // Climbs one parent at a time until it meets this process, or stops at init (1) or at an
    // unreadable process (0).
    for (pid_t p = pid; p > 1; p = parentOf(p))
        if (p == self)
            return true;
    return false;
}

// Where callgrind writes: its --callgrind-out-file with %p filled in, else callgrind.out.PID in
// the folder it started in; each dump adds ".1", ".2", ...
std::string outputBase(pid_t pid) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string arg;
    const std::string option = "--callgrind-out-file=";
    // The kernel separates the arguments in cmdline with NUL bytes, not blanks.
    while (std::getline(cmdline, arg, '\0'))
        if (arg.rfind(option, 0) == 0) {
            std::string base = arg.substr(option.size());
            // For process 1234, "/tmp/cg.%p" becomes "/tmp/cg.1234".
            if (const std::size_t at = base.find("%p"); at != std::string::npos)
                base.replace(at, 2, std::to_string(pid));
            return base;
        }
    std::error_code ignored;
    const auto cwd =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ignored);
    return (cwd / ("callgrind.out." + std::to_string(pid))).string();
}

// The "totals:" (or "summary:") line of the newest dump: its first event is Ir.
uint64_t newestDumpTotal(const std::string& base) {
    const std::filesystem::path path(base);
    std::filesystem::path newest;
    unsigned newestIndex = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ignored)) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = path.filename().string() + ".";
        if (name.rfind(prefix, 0) != 0)
            continue;
        // With the base "callgrind.out.1234", the file "callgrind.out.1234.10" gives 10. Comparing
        // numbers puts it after ".9", which comparing names would not. A suffix that is no number
        // gives 0 and is never chosen.
        const unsigned index = static_cast<unsigned>(std::atoi(name.c_str() + prefix.size()));
        if (index > newestIndex) {
            newestIndex = index;
            newest = entry.path();
        }
    }
    // With no dump found the path is empty, the open fails and the total is 0.
    std::ifstream dump(newest);
    std::string line;
    while (std::getline(dump, line))
        for (const char* key : {"totals: ", "summary: "})
            if (line.rfind(key, 0) == 0)
                return std::stoull(line.substr(std::string(key).size()));
    return 0;
}

} // namespace

void CallgrindRuns::zero() {
    runs_.clear();
    std::istringstream listing(commandOutput("callgrind_control 2>/dev/null"));
    std::string line;
    // "PID 1234: /usr/bin/Xvfb :3 ..."
    while (std::getline(listing, line)) {
        pid_t pid = 0;
        char command[512] = {};
        // Both fields must be read, which skips any other line of the listing. %511s leaves room
        // for the ending NUL and stops at the first blank, so the example above gives 1234 and
        // "/usr/bin/Xvfb", stored as "Xvfb".
        if (std::sscanf(line.c_str(), "PID %d: %511s", &pid, command) != 2 || !descendsFromUs(pid))
            continue;
        runs_.push_back({pid, std::filesystem::path(command).filename().string()});
        commandOutput("callgrind_control -z " + std::to_string(pid) + " >/dev/null 2>&1");
    }
}

std::map<std::string, uint64_t> CallgrindRuns::take() {
    std::map<std::string, uint64_t> counts;
    for (const Run& run : runs_) {
        // callgrind_control returns once the dump is written.
        commandOutput("callgrind_control --dump " + std::to_string(run.pid) + " >/dev/null 2>&1");
        // Adds rather than assigns, so two processes of the same program are counted together
        // under one name.
        counts[run.name] += newestDumpTotal(outputBase(run.pid));
    }
    // Forgets the programs, so another take() without a zero() before it returns an empty map.
    runs_.clear();
    return counts;
}
