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
    EXPECT_EQ(errorDialogText(GetParam().message), std::string(GetParam().firstLine) + kTail);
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
        EXPECT_EQ(errorDialogTitle(path), title) << path;
}

} // namespace

namespace {

TEST(shortenForDialog, CutsLongMessagesAtACharacterBoundary) {
    EXPECT_EQ(shortenForDialog("short", 10), "short");
    EXPECT_EQ(shortenForDialog("0123456789", 10), "0123456789");
    EXPECT_EQ(shortenForDialog("0123456789abc", 10), "0123456789\u2026");
    // "é" is two bytes; a cut between them would leave invalid UTF-8 for GTK.
    EXPECT_EQ(shortenForDialog("abcdefghi\u00e9xyz", 10), "abcdefghi\u2026");
    EXPECT_EQ(shortenForDialog(std::string(1 << 20, 'x'), 1000).size(), 1000u + 3u);
}

} // namespace
