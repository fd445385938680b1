// AuthorityFiles.cpp: writing X authority files with libXau.
#include "AuthorityFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <X11/Xauth.h>

namespace twtest {

// Makes a private temporary directory, writes single-entry X authority files into it, and
// remembers their paths so that the destructor can remove them. When the directory could not be
// made, dir_ stays empty and write() returns an empty path.
AuthorityFiles::AuthorityFiles() {
    char path[] = "/tmp/tapwright-auth.XXXXXX";
    if (mkdtemp(path))
        dir_ = path;
}

AuthorityFiles::~AuthorityFiles() {
    for (const std::string& file : files_)
        unlink(file.c_str());
    // rmdir takes only an empty directory, so the files have to be unlinked first.
    if (!dir_.empty())
        rmdir(dir_.c_str());
}

std::string AuthorityFiles::write(const std::string& name, int number, const std::string& cookie) {
    if (dir_.empty())
        return {};
    std::string path = dir_ + "/" + name;
    const std::string partial = path + ".new";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return {};
    std::string display = std::to_string(number);
    std::string protocol = "MIT-MAGIC-COOKIE-1";
    // Xauth holds plain char pointers, so the entry points into these local strings, which must
    // stay unchanged until XauWriteAuth returns.
    std::string data = cookie;
    Xauth entry{};
    entry.family = FamilyWild;
    entry.number_length = static_cast<unsigned short>(display.size());
    entry.number = display.data();
    entry.name_length = static_cast<unsigned short>(protocol.size());
    entry.name = protocol.data();
    entry.data_length = static_cast<unsigned short>(data.size());
    entry.data = data.data();
    const bool written = XauWriteAuth(file, &entry) == 1;
    // fclose comes first so that the file is closed even after a failed write; it also reports
    // errors in flushing buffered data. Only then may the rename put the file in place.
    if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), path.c_str()) != 0) {
        unlink(partial.c_str());
        return {};
    }
    if (std::find(files_.begin(), files_.end(), path) == files_.end())
        files_.push_back(path);
    return path;
}

std::string AuthorityFiles::randomCookie() {
    std::random_device random;
    std::string cookie(16, '\0');
    for (char& c : cookie)
        c = static_cast<char>(random() & 0xff);
    return cookie;
}

} // namespace twtest
