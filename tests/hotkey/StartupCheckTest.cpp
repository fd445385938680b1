// StartupCheckTest.cpp: the main window created on a server without XTest reports that no click
// can be sent, and OK leaves it working.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "DialogAnswerer.h"
#include "MainWindowFixture.h"
#include "ScopedEnv.h"
#include "TestXlib.h"
#include "Unit1.h"
#include "XvfbServer.h"

namespace {

// FormCreate's connections go to a second server, started without XTest.
class WithoutXTest : public MainWindowFixture {
protected:
    void createForm() override {
        plain_ = std::make_unique<twtest::XvfbServer>(
            "1024x768x24", std::vector<std::string>{"-extension", "XTEST"});
        twtest::ScopedEnv display("DISPLAY", plain_->display());
        MainWindowFixture::createForm();
    }

    // From before FormCreate, which reports at once.
    DialogAnswerer dialogs{GTK_RESPONSE_OK};

private:
    std::unique_ptr<twtest::XvfbServer> plain_;
};

TEST_F(WithoutXTest, CreatingTheWindowReportsItAndOkLeavesTheFieldsWorking) {
    ASSERT_TRUE(dialogs.shown()) << "no report while the window was created";
    EXPECT_THAT(dialogs.text(), testing::HasSubstr("XTest"));
    EXPECT_THAT(dialogs.text(), testing::HasSubstr("no click can be sent"));
    // The hotkeys were set up before the report.
    EXPECT_NE(HotkeyDisplay, nullptr);
    setFields("12", "34");
    ASSERT_TRUE(waitPolls(2));
    EXPECT_EQ(fields(), (std::pair<std::string, std::string>{"12", "34"}));
    EXPECT_THAT(dialogs.texts(), testing::SizeIs(1)) << "reported more than once";
}

} // namespace
