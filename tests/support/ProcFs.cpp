// ProcFs.cpp: /proc readings, each one file read per call.
#include "ProcFs.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace twtest {

namespace {

std::string procPath(pid_t pid, const std::string& entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The first number in a schedstat file: nanoseconds on the CPU.
double schedstatSeconds(const std::string& path) {
    std::ifstream in(path);
    unsigned long long ns = 0;
    return in >> ns ? double(ns) / 1e9 : 0.0;
}

// Calls f(name) for each entry of a folder but "." and ".."; false if it cannot be read.
template <class F> bool forEachEntry(const std::string& folder, F f) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            f(std::string(entry->d_name));
    ::closedir(dir);
    return true;
}

} // namespace

std::string procStatLine(pid_t pid) {
    std::ifstream in(procPath(pid, "stat"));
    std::string line;
    std::getline(in, line);
    return line;
}

std::optional<ProcStat> procStat(pid_t pid) {
    const std::string line = procStatLine(pid);
    // The command name may hold blanks and parentheses: fields count from the last ')'.
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    ProcStat stat;
    stat.command = line.substr(open + 1, close - open - 1);
    std::istringstream fields(line.substr(close + 1));
    std::vector<std::string> f;
    for (std::string word; fields >> word;)
        f.push_back(word);
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
    if (f.size() < 13)
        return std::nullopt;
    stat.state = f[0][0];
    stat.parent = static_cast<pid_t>(std::stol(f[1]));
    stat.cpuSeconds =
        double(std::stoull(f[11]) + std::stoull(f[12])) / double(::sysconf(_SC_CLK_TCK));
    return stat;
}

double mainThreadCpuSeconds(pid_t pid) {
    return schedstatSeconds(procPath(pid, "schedstat"));
}

double allThreadsCpuSeconds(pid_t pid) {
    const std::string tasks = procPath(pid, "task");
    double seconds = 0;
    forEachEntry(tasks, [&](const std::string& task) {
        seconds += schedstatSeconds(tasks + "/" + task + "/schedstat");
    });
    return seconds;
}

long residentKb(pid_t pid) {
    std::ifstream status(procPath(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            long kb = -1;
            fields >> kb;
            return kb;
        }
    }
    return -1;
}

int openFdCount(pid_t pid) {
    int count = 0;
    return forEachEntry(procPath(pid, "fd"), [&](const std::string&) { ++count; }) ? count : -1;
}

int openFdCount() {
    const int count = openFdCount(::getpid());
    return count < 0 ? -1 : count - 1;
}

std::vector<int> socketFds(pid_t pid) {
    const std::string folder = procPath(pid, "fd");
    std::vector<int> fds;
    forEachEntry(folder, [&](const std::string& fd) {
        char target[256];
        const ssize_t n = ::readlink((folder + "/" + fd).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind("socket:", 0) == 0)
            fds.push_back(std::stoi(fd));
    });
    std::sort(fds.begin(), fds.end());
    return fds;
}

} // namespace twtest
