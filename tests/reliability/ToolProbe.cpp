// ToolProbe.cpp: /proc readings of another process and the recorder's clicks.
#include "ToolProbe.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "XTestClient.h"

namespace twrel {

namespace {

std::vector<int> fdsOf(pid_t pid, bool socketsOnly, bool& readable) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    std::vector<int> fds;
    DIR* dir = ::opendir(folder.c_str());
    readable = dir != nullptr;
    if (!dir)
        return fds;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (socketsOnly) {
            char target[256];
            const std::string link = folder + "/" + entry->d_name;
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            if (n <= 0 || std::string(target, static_cast<std::size_t>(n)).rfind("socket:", 0) != 0)
                continue;
        }
        fds.push_back(std::stoi(entry->d_name));
    }
    ::closedir(dir);
    std::sort(fds.begin(), fds.end());
    return fds;
}

} // namespace

int openFdCount(pid_t pid) {
    bool readable = false;
    const std::vector<int> fds = fdsOf(pid, false, readable);
    return readable ? static_cast<int>(fds.size()) : -1;
}

std::vector<int> socketFds(pid_t pid) {
    bool readable = false;
    return fdsOf(pid, true, readable);
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            long kb = -1;
            fields >> kb;
            return kb;
        }
    }
    return -1;
}

ClickTally tallyClicks(twtest::Recorder& recorder) {
    using twtest::Event;
    ClickTally tally;
    for (const Event& e : recorder.events()) {
        if ((e.type != Event::ButtonDown && e.type != Event::ButtonUp) || e.button_or_keycode != 1)
            continue;
        const bool press = e.type == Event::ButtonDown;
        if (tally.firstOutOfOrder.empty() && press != (tally.presses == tally.releases))
            tally.firstOutOfOrder = e.line;
        ++(press ? tally.presses : tally.releases);
    }
    return tally;
}

bool drainRecorder(twtest::XTestClient& x, twtest::Recorder& recorder) {
    x.sendDeleteWindow(recorder.window());
    return recorder.waitForCount(twtest::Event::Delete, 1);
}

} // namespace twrel
