// BusyLoad.h: busy loops at normal priority beside a measured run, as a loaded machine has them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

// Forks `loops` processes that spin until the object goes, or at the latest when `limit` has
// passed, or when this process dies: a run that never ends leaves no loop behind.
class BusyLoad {
public:
    BusyLoad(int loops, std::chrono::milliseconds limit);
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;
    ~BusyLoad();

private:
    std::vector<pid_t> pids_;
};
