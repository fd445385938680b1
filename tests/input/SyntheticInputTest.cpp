// SyntheticInputTest.cpp: the globals' release order (XInputTest sees what they send).
#include "SyntheticInput.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EventLog.h"
#include "RecordingKeyInput.h"
#include "RecordingMouseInput.h"

namespace {

// A handler that runs while an object dies must find its global already null.
TEST(SyntheticInput, ReleasesMouseFirstEachGlobalNullBeforeItsObjectDies) {
    EventLog log;
    std::vector<std::string> seen;
    auto state = [] {
        return std::string(GlobalMouseInput ? "mouse" : "no mouse") + ", " +
               (GlobalKeyInput ? "keys" : "no keys");
    };
    auto mouse = std::make_unique<RecordingMouseInput>(log);
    mouse->onDestroy = [&] { seen.push_back("mouse dies: " + state()); };
    auto keys = std::make_unique<RecordingKeyInput>(log);
    keys->onDestroy = [&] { seen.push_back("keys die: " + state()); };
    GlobalMouseInput = std::move(mouse);
    GlobalKeyInput = std::move(keys);

    ReleaseSyntheticInput();

    EXPECT_EQ(seen, (std::vector<std::string>{"mouse dies: no mouse, keys",
                                              "keys die: no mouse, no keys"}));
}

} // namespace
