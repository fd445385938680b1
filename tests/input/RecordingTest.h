// RecordingTest.h: a fixture with recording services, GlobalKeyInput recording, and one log.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "EventLog.h"
#include "RecordingKeyInput.h"
#include "RecordingMouseInput.h"
#include "RecordingServices.h"
#include "SyntheticInput.h"

// Key, mouse and event-processing entries share one log, so a test can check their order across
// all three.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        setInputServices(&services);
        GlobalKeyInput = std::make_unique<RecordingKeyInput>(log);
    }
    void TearDown() override {
        // The global would outlive this fixture and its log reference would dangle.
        GlobalKeyInput.reset();
        setInputServices(nullptr);
    }

    // Declared first, so it outlives services and mouse, which refer to it.
    EventLog log;
    RecordingServices services{log};
    RecordingMouseInput mouse{log};
};
