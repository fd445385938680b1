// ErrorTextTest.cpp: the error dialog's text and title.
#include "ErrorText.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kTail =
    "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";

struct TextCase {
    const char* message;
    const char* firstLine;
};

class DialogText : public testing::TestWithParam<TextCase> {};

TEST_P(DialogText, EndsTheMessageWithOneFullStop) {
    EXPECT_EQ(ErrorDialogText(GetParam().message), std::string(GetParam().firstLine) + kTail);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, DialogText,
    testing::Values(TextCase{"abc", "abc."}, TextCase{"abc.", "abc."}, TextCase{"", ""},
                    TextCase{"Oops!", "Oops!."},
                    TextCase{"\"12a\" is an invalid integer", "\"12a\" is an invalid integer."},
                    // Text that looks like markup or a format stays exactly as it is.
                    TextCase{"<b>&amp; %s %n", "<b>&amp; %s %n."}));

TEST(DialogTitle, IsTheExecutableNameWithoutDirectoryAndExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/tapwright", "tapwright"},
        {"/opt/tw/tapwright.bin", "tapwright"},
        {"tapwright", "tapwright"},
        {"/a.b/tool", "tool"},
        {"", "Error"},
        {"/usr/bin/", "Error"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(ErrorDialogTitle(path), title) << path;
}

} // namespace
