// Options.cpp: parsing a benchmark program's options.
#include "Options.h"

#include <algorithm>
#include <cstdio>

// Walks argv once, trying each word as a flag first and then as an option that consumes the next
// word. Parts collects the values of one such option as a filter.
bool parseOptions(int argc, char** argv, const OptionHandlers& handlers, const char* usage,
                  const FlagHandlers& flags) {
    for (int i = 1; i < argc; ++i) {
        if (const auto flag = flags.find(argv[i]); flag != flags.end()) {
            flag->second();
            continue;
        }
        const auto handler = handlers.find(argv[i]);
        // Handlers of earlier options have already run when this fails.
        if (handler == handlers.end() || i + 1 >= argc) {
            std::fprintf(stderr, "usage: %s [--figures PATH] %s\n", argv[0], usage);
            return false;
        }
        handler->second(argv[++i]);
    }
    return true;
}

std::function<void(const char*)> Parts::onlyOption() {
    // The handler captures this, so the Parts object must outlive it and stay in place.
    return [this](const char* part) { only_.insert(part); };
}

bool Parts::wanted(const std::string& part) const {
    return only_.empty() || only_.contains(part);
}

std::string Parts::firstUnknown(const std::vector<std::string>& known) const {
    // The set is sorted, so with several unknown parts the alphabetically first is returned.
    for (const std::string& part : only_)
        if (std::find(known.begin(), known.end(), part) == known.end())
            return part;
    return {};
}
