// AuthorityFiles.h: X authority files of a test's own, in a directory of their own, each with one
// MIT-MAGIC-COOKIE-1 for any host: a server started with `-auth` on one takes only its cookie,
// as a display manager's server does.
#pragma once

#include <string>
#include <vector>

namespace twtest {

class AuthorityFiles {
public:
    AuthorityFiles();
    AuthorityFiles(const AuthorityFiles&) = delete;
    AuthorityFiles& operator=(const AuthorityFiles&) = delete;
    // Removes the files and the directory.
    ~AuthorityFiles();

    // Writes the file `name` anew, whole (a reader sees the old file or the new one), with
    // `cookie` for display `number`; its path, or empty when it could not be written.
    std::string write(const std::string& name, int number, const std::string& cookie);
    // A cookie of 16 random bytes.
    static std::string randomCookie();

private:
    std::string dir_;
    std::vector<std::string> files_;
};

} // namespace twtest
