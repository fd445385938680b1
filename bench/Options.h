// Options.h: a benchmark program's command line, each option one "--name VALUE" pair.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// What an option does with its value, and what a flag (an option without one) does.
using OptionHandlers = std::map<std::string, std::function<void(const char* value)>>;
using FlagHandlers = std::map<std::string, std::function<void()>>;

// Hands each "--name VALUE" of argv[1..] to the handler of its name, and runs that of each flag.
// On anything else it prints "usage: <argv[0]> [--figures PATH] <usage>" and returns false
// ("--figures" is Figures' own, taken out before).
bool parseOptions(int argc, char** argv, const OptionHandlers& handlers, const char* usage,
                  const FlagHandlers& flags = {});

// The parts of a program that "--only PART" (given any number of times) selects; all of them
// when none is named.
class Parts {
public:
    // The handler for "--only".
    std::function<void(const char*)> onlyOption();
    bool wanted(const std::string& part) const;
    // The first part named that is not among `known`; empty when there is none.
    std::string firstUnknown(const std::vector<std::string>& known) const;

private:
    std::set<std::string> only_;
};
