// FdCount.h: how many file descriptors this process has open, for leak tests.
#pragma once

#include <dirent.h>

namespace twtest {

// Entries of /proc/self/fd, not counting the one used to read it; -1 if it cannot be read.
inline int openFdCount() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(dir);
    return count - 1;
}

} // namespace twtest
