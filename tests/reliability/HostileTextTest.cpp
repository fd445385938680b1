// HostileTextTest.cpp: pasted, odd and hostile texts in X and Y, in-process: each is refused with
// the invalid-integer report, the dialog stays on the screen, the log gets the whole message and
// the tool works on after OK.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "CaseName.h"
#include "DialogAnswerer.h"
#include "MainWindowFixture.h"
#include "TApplication.h"
#include "Unit1.h"

namespace {

using twtest::Event;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// The report keeps at most this much of the message, then an ellipsis (3 bytes in UTF-8).
constexpr std::size_t kDialogMessageBytes = 1000;
constexpr const char* kDialogTail =
    ".\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";

constexpr twtest::ScreenPoint kValidTarget{100, 200};

// Points fd 2 at a temporary file while it lives, so the test reads what the tool logs.
class StderrCapture {
public:
    StderrCapture() {
        char path[] = "/tmp/tapwright-stderr.XXXXXX";
        file_ = ::mkstemp(path);
        ::unlink(path);
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_, STDERR_FILENO);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture() {
        restore();
        ::close(file_);
    }

    // Puts fd 2 back and returns everything written meanwhile.
    std::string finish() {
        restore();
        std::string text;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(file_, buffer, sizeof buffer, at);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
        return text;
    }

private:
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    int file_ = -1;
    int saved_ = -1;
};

// The text the dialog's label shows, after any markup it would interpret.
std::string shownMessage(GtkWidget* dialog) {
    std::string shown;
    GList* children = gtk_container_get_children(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
    for (GList* l = children; l; l = l->next)
        if (GTK_IS_LABEL(l->data) && shown.empty())
            shown = gtk_label_get_text(GTK_LABEL(l->data));
    g_list_free(children);
    return shown;
}

enum class Field { X, Y };

struct HostileCase {
    const char* name;
    Field field;
    std::string text;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name << " (" << c.text.size() << " bytes)";
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

class HostileText : public MainWindowFixture, public testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(startRecorder()) << recorder->describe();
        x.warpPointer(kHome.x, kHome.y);
    }
};

TEST_P(HostileText, IsRefusedInADialogOnScreenLoggedWholeAndTheToolWorksOnAfterOk) {
    const HostileCase& c = GetParam();
    setFields(c.field == Field::X ? c.text : "100", c.field == Field::Y ? c.text : "200");
    setRun(10, 1);
    // A GTK 2 entry holds at most 65535 characters: a longer paste keeps its start.
    const std::string held = (c.field == Field::X ? Form1->Edit_X : Form1->Edit_Y)->Text();
    ASSERT_TRUE(c.text.starts_with(held) && !held.empty()) << held.size() << " bytes held";

    std::string labelText;
    std::optional<twtest::WindowRect> dialogRect;
    DialogAnswerer dialogs(GTK_RESPONSE_OK, [&] {
        GtkWidget* dialog = openMessageDialog();
        if (!dialog)
            return;
        labelText = shownMessage(dialog);
        // What the server has, as another client sees it.
        gdk_display_sync(gdk_display_get_default());
        dialogRect = x.windowGeometry(GDK_WINDOW_XID(gtk_widget_get_window(dialog)));
    });
    StderrCapture log;
    Form1->Button1->Click();
    const std::string logged = log.finish();

    ASSERT_TRUE(dialogs.shown()) << "no error report";
    const std::string text = dialogs.text();
    const std::string message = "\"" + held + "\" is an invalid integer";
    if (message.size() <= kDialogMessageBytes) {
        EXPECT_EQ(text, message + kDialogTail);
    } else {
        EXPECT_EQ(text.substr(0, kDialogMessageBytes - 3),
                  message.substr(0, kDialogMessageBytes - 3));
        EXPECT_LE(text.size(), kDialogMessageBytes + 3 + std::strlen(kDialogTail));
        EXPECT_TRUE(text.ends_with(std::string("\u2026") + kDialogTail))
            << text.substr(text.size() - 200);
    }
    EXPECT_TRUE(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        << "the dialog's text is cut inside a character";
    EXPECT_EQ(labelText, text) << "the label did not show the text as it is";

    ASSERT_TRUE(dialogRect) << "the dialog's window was not found";
    EXPECT_GE(dialogRect->x, 0);
    EXPECT_GE(dialogRect->y, 0);
    EXPECT_LE(dialogRect->x + dialogRect->width, kScreenWidth) << dialogRect->width << " wide";
    EXPECT_LE(dialogRect->y + dialogRect->height, kScreenHeight) << dialogRect->height << " high";

    EXPECT_NE(logged.find("tapwright: " + message + "\n"), std::string::npos)
        << "the log lacks the whole message; it has " << logged.size() << " bytes";

    // After OK the tool is as before: a valid start clicks at once.
    EXPECT_TRUE(idle());
    recorder->clear();
    setFields(std::to_string(kValidTarget.x), std::to_string(kValidTarget.y));
    Form1->Button1->Click();
    ASSERT_TRUE(gui.pumpUntil([&] { return recorder->count(Event::ButtonUp) >= 1 && idle(); }))
        << "no click after OK; " << recorder->describe();
    const std::vector<Event> ups = recorder->events(Event::ButtonUp);
    EXPECT_EQ((twtest::ScreenPoint{ups[0].xRoot, ups[0].yRoot}), kValidTarget);
    EXPECT_THAT(dialogs.texts(), testing::SizeIs(1)) << "reported more than once";
}

INSTANTIATE_TEST_SUITE_P(
    , HostileText,
    testing::Values(
        HostileCase{"a megabyte of digits pasted in X", Field::X, std::string(1 << 20, '7')},
        HostileCase{"a megabyte of digits pasted in Y", Field::Y, std::string(1 << 20, '4')},
        HostileCase{"markup in X", Field::X, "<b>bold</b>&amp;"},
        HostileCase{"printf directives in X", Field::X, "%s%n%d"},
        HostileCase{"a tab inside Y", Field::Y, "1\t2"},
        HostileCase{"fullwidth digits in X", Field::X, "\uFF11\uFF12\uFF13"},
        HostileCase{"an accented letter in Y", Field::Y, "12\u00E9"},
        HostileCase{"an emoji in X", Field::X, "\U0001F44D"},
        // 4-byte characters from byte 1 on: the cut at 1000 bytes falls inside one.
        HostileCase{"a long run of emoji in Y", Field::Y, repeated("\U0001F44D", 300)},
        HostileCase{"a long run of fullwidth digits in X", Field::X, repeated("\uFF19", 2000)}),
    twtest::CaseNamer());

} // namespace
