// StartupCheckTest.cpp: the main window created on a server without XTest reports that no click
// can be sent, and OK leaves it working.
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "TestXlib.h"
#include "ToolFixture.h"
#include "Unit1.h"
#include "XvfbServer.h"

namespace {

// FormCreate's connections go to a second server, started without XTest.
class WithoutXTest : public ToolTest {
protected:
    void createForm() override {
        plain_ = std::make_unique<twtest::XvfbServer>(
            "1024x768x24", std::vector<std::string>{"-extension", "XTEST"});
        twtest::ScopedEnv display("DISPLAY", plain_->display());
        answerNextDialog(seen, GTK_RESPONSE_OK);
        ToolTest::createForm();
    }

    DialogSeen seen;

private:
    std::unique_ptr<twtest::XvfbServer> plain_;
};

TEST_F(WithoutXTest, CreatingTheWindowReportsItAndOkLeavesTheFieldsWorking) {
    ASSERT_TRUE(seen.shown) << "no report while the window was created";
    EXPECT_THAT(seen.text, testing::HasSubstr("XTest"));
    EXPECT_THAT(seen.text, testing::HasSubstr("no click can be sent"));
    // The hotkeys were set up before the report.
    EXPECT_NE(HotkeyDisplay, nullptr);
    DialogWatch more;
    setFields("12", "34");
    ASSERT_TRUE(waitPolls(2));
    EXPECT_EQ(fields(), (std::pair<std::string, std::string>{"12", "34"}));
    EXPECT_THAT(more.texts(), testing::IsEmpty());
}

} // namespace
