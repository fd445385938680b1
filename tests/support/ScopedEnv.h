// ScopedEnv.h: an environment variable set or removed for a scope, and put back after it.
#pragma once

#include <optional>
#include <string>

namespace twtest {

class ScopedEnv {
public:
    // Sets name to value, or removes it for nullopt; the destructor restores what was there.
    ScopedEnv(std::string name, std::optional<std::string> value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace twtest
