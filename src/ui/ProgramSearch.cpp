// ProgramSearch.cpp: finding a program on a search path.
#include "ProgramSearch.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string defaultSearchPath() {
    const std::size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0)
        return {};
    std::string path(size, '\0');
    confstr(_CS_PATH, path.data(), size);
    // The size from confstr counts the terminating NUL, which must not stay in the text.
    path.resize(size - 1);
    return path;
}

} // namespace

std::string findProgram(std::string_view program, const char* path) {
    // Owns the text that dirs views, so it must outlive the loop.
    const std::string fallback = path ? std::string() : defaultSearchPath();
    std::string_view dirs = path ? std::string_view(path) : std::string_view(fallback);
    while (true) {
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + std::string(program);
        struct stat st {};
        // Folders can pass X_OK too, hence S_ISREG.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // Tested only after the entry was tried, so "/bin:" looks in /bin and then in the working
        // folder.
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}
