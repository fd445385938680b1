// MainWindowTest.h: Form1 created as main does it and shown on the test process's private Xvfb.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "GuiSession.h"
#include "Recorder.h"
#include "TestXlib.h"
#include "Unit1.h"
#include "XTestClient.h"

// The text a user sees in a label, a button, a text field or a spin box.
std::string shownText(const TControl* control);

// Whether the server holds the left button down: its own state, not what a window was told.
bool leftButtonDown(twtest::XTestClient& client);

// The window exists once per process (as in the tool), so each test needs a process of its own;
// ctest runs every test alone.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GuiSession* gui = nullptr;
    // The test's own connection to the server, as a separate client would see it.
    std::unique_ptr<twtest::XTestClient> x;
    Window window = 0;
};

// The same, for tests that click: a recorder window covers the targets, the left screen edge
// included, with the tool's window (397, 306, 337 x 208) and the pointer's home outside it.
class ClickingWindowTest : public MainWindowTest {
protected:
    static constexpr int kRecorderLeft = 0, kRecorderTop = 100, kRecorderSize = 300;
    static constexpr twtest::ScreenPoint kHome{600, 600};

    // Also starts the recorder and rests the pointer at kHome.
    void SetUp() override;
    void TearDown() override;
    // How the recorder behaves: as a plain window unless a test asks for a slow application.
    virtual twtest::RecorderOptions recorderOptions() const { return {}; }

    std::unique_ptr<twtest::Recorder> recorder;
};
