// PublisherLinkTest.cpp: the credit line clicked with XTest's mouse, with a fake opener on PATH.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <gtk/gtk.h>

#include "CaseName.h"
#include "DialogAnswerer.h"
#include "MainWindowFixture.h"
#include "ProcFs.h"
#include "ScopedEnv.h"
#include "TestXlib.h"
#include "Unit1.h"

namespace {

using twtest::PrintTo;
using namespace std::chrono_literals;
using twtest::ScreenPoint;
using Fields = std::pair<std::string, std::string>;
namespace fs = std::filesystem;

std::string makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "tw-link-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void writeFile(const std::string& path, const std::string& content, fs::perms mode) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    fs::permissions(path, mode);
}

// The state letter of a process ('Z': exited but not reaped), or 0 when it is gone.
char procState(pid_t pid) {
    const std::string stat = twtest::procStatLine(pid);
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

// Children of this process whose program is named xdg-open, zombies included.
int openerChildren() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = twtest::procStatLine(std::stoi(name));
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == getpid() && stat.substr(open + 1, close - open - 1) == "xdg-open")
            ++n;
    }
    return n;
}

// A folder that is the whole PATH while it lives. Its recording opener writes how it was started
// and then waits until the folder lets it go.
class BrowserFolder {
public:
    BrowserFolder() : dir_(makeTempDir()), path_("PATH", dir_) {
        const std::string hold = dir_ + "/hold";
        if (mkfifo(hold.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo failed");
        // Read and write: opening does not block, and the openers see end of file only when this
        // last writer closes. Close-on-exec, so no opener holds a writer of its own.
        holdFd_ = open(hold.c_str(), O_RDWR | O_CLOEXEC);
        if (holdFd_ < 0)
            throw std::runtime_error("cannot open the hold pipe");
    }
    BrowserFolder(const BrowserFolder&) = delete;
    BrowserFolder& operator=(const BrowserFolder&) = delete;
    ~BrowserFolder() {
        letThemExit();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string opener() const { return dir_ + "/xdg-open"; }

    void installRecordingOpener() const {
        const std::string in = "'" + dir_ + "/";
        // Builtins only, as PATH holds nothing but this folder. The hold pipe is opened first, so
        // an opener that has written its marker is sure to see the release.
        std::string script = "#!/bin/sh\n";
        script += "exec 3< " + in + "hold'\n";
        script += "printf '%s\\n' \"$#\" \"$@\" > " + in + "args.'$$\n";
        script += ": > " + in + "started.'$$\n";
        script += "read line <&3\n";
        writeFile(opener(), script, fs::perms::owner_all);
    }

    // Pids of the openers that have started, in no particular order.
    std::vector<pid_t> started() const {
        std::vector<pid_t> pids;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("started."))
                pids.push_back(std::stoi(name.substr(8)));
        }
        return pids;
    }

    // The arguments an opener got, without its program name.
    std::vector<std::string> argsOf(pid_t pid) const {
        std::ifstream in(dir_ + "/args." + std::to_string(pid));
        std::string count, line;
        std::getline(in, count);
        std::vector<std::string> args;
        while (std::getline(in, line))
            args.push_back(line);
        EXPECT_EQ(count, std::to_string(args.size())) << "an argument holds a line break";
        return args;
    }

    void letThemExit() {
        if (holdFd_ >= 0)
            close(holdFd_);
        holdFd_ = -1;
    }

private:
    std::string dir_;
    twtest::ScopedEnv path_;
    int holdFd_ = -1;
};

class PublisherLink : public MainWindowFixture {
protected:
    // The middle of a label, on the screen.
    static ScreenPoint middleOf(const TLabel* label) {
        GtkAllocation a;
        gtk_widget_get_allocation(label->Handle(), &a);
        const TPoint p = label->ClientToScreen({a.width / 2, a.height / 2});
        return {p.X, p.Y};
    }
    ScreenPoint onLink() const { return middleOf(Form1->Label10); }
    // In the main window, on no control.
    ScreenPoint offLink() const { return onScreen(180, 145); }
    static constexpr ScreenPoint kOutside{900, 700};

    // Openers started by the test end with it, so none is left for a later test in this process.
    void TearDown() override {
        folder.letThemExit();
        EXPECT_TRUE(gui.pumpUntil([] { return openerChildren() == 0; }))
            << openerChildren() << " opener(s) still running or not reaped";
        MainWindowFixture::TearDown();
    }

    void warpTo(ScreenPoint p) { x.warpPointer(p.x, p.y); }
    void clickAt(ScreenPoint p, unsigned button = 1) {
        warpTo(p);
        x.click(button);
    }

    BrowserFolder folder;
};

TEST_F(PublisherLink, PointerIsTheHandOverTheLinkOnly) {
    const struct {
        const char* where;
        ScreenPoint point;
        bool hand;
    } steps[] = {
        {"on the link", onLink(), true},       {"on another label", middleOf(Form1->Label4), false},
        {"back on the link", onLink(), true},  {"on no control", offLink(), false},
        {"on the link again", onLink(), true}, {"outside the window", kOutside, false},
    };
    for (const auto& step : steps) {
        warpTo(step.point);
        EXPECT_TRUE(gui.pumpUntil([&] { return handCursor() == step.hand; }, 5s))
            << "pointer " << step.where << ": expected " << (step.hand ? "the hand" : "no hand");
    }
}

TEST_F(PublisherLink, LeftClickStartsTheOpenerWithTheAddressAloneAndTheToolStaysResponsive) {
    folder.installRecordingOpener();
    clickAt(onLink());
    ASSERT_TRUE(gui.pumpUntil([&] { return folder.started().size() == 1; }))
        << "opener not started; children named xdg-open: " << openerChildren();
    const pid_t first = folder.started().front();
    EXPECT_THAT(folder.argsOf(first), testing::ElementsAre(ProductPageUrl));

    // The opener still waits: the window goes on polling.
    constexpr ScreenPoint kRest{123, 45};
    warpTo(kRest);
    press(XK_F11);
    EXPECT_TRUE(gui.pumpUntil([&] { return fields() == Fields{"123", "45"}; }));
    release(XK_F11);
    EXPECT_NE(procState(first), 0);
    EXPECT_NE(procState(first), 'Z');

    // A second click starts a second opener beside the first.
    clickAt(onLink());
    ASSERT_TRUE(gui.pumpUntil([&] { return folder.started().size() == 2; }));
    for (pid_t pid : folder.started())
        EXPECT_THAT(folder.argsOf(pid), testing::ElementsAre(ProductPageUrl));

    folder.letThemExit();
    for (pid_t pid : folder.started())
        EXPECT_TRUE(gui.pumpUntil([&] { return procState(pid) == 0; }))
            << "opener " << pid << " not reaped, state " << procState(pid);
}

// A PATH on which no browser program can be found.
struct NoBrowserCase {
    const char* name;
    void (*prepare)(const BrowserFolder&);
};

class PublisherLinkWithoutBrowser : public PublisherLink,
                                    public testing::WithParamInterface<NoBrowserCase> {};

TEST_P(PublisherLinkWithoutBrowser, ClickShowsNothingAndChangesNothing) {
    GetParam().prepare(folder);
    DialogAnswerer dialogs(GTK_RESPONSE_OK);
    setFields("12", "34");
    const VisibleState before = visibleState();
    clickAt(onLink());
    gui.settle();
    ASSERT_TRUE(waitPolls(2));
    EXPECT_EQ(openerChildren(), 0);
    EXPECT_THAT(dialogs.texts(), testing::IsEmpty());
    EXPECT_EQ(visibleState(), before);
}

INSTANTIATE_TEST_SUITE_P(
    PublisherLink, PublisherLinkWithoutBrowser,
    testing::Values(NoBrowserCase{"EmptyFolder", [](const BrowserFolder&) {}},
                    NoBrowserCase{"OpenerNotExecutable",
                                  [](const BrowserFolder& f) {
                                      f.installRecordingOpener();
                                      fs::permissions(f.opener(), fs::perms::owner_read |
                                                                      fs::perms::owner_write);
                                  }},
                    NoBrowserCase{"OpenerIsAFolder",
                                  [](const BrowserFolder& f) {
                                      fs::create_directory(f.opener());
                                      fs::permissions(f.opener(), fs::perms::owner_all);
                                  }}),
    twtest::CaseNamer());

// Mouse gestures on and around the link that are no left click on it.
enum class Place { Link, OffLink, Outside };

struct GestureCase {
    const char* name;
    unsigned button;
    Place pressAt, releaseAt;
};

class PublisherLinkGesture : public PublisherLink, public testing::WithParamInterface<GestureCase> {
protected:
    ScreenPoint pointOf(Place place) const {
        switch (place) {
        case Place::Link:
            return onLink();
        case Place::OffLink:
            return offLink();
        case Place::Outside:
            break;
        }
        return kOutside;
    }
};

TEST_P(PublisherLinkGesture, StartsNothing) {
    const GestureCase& c = GetParam();
    folder.installRecordingOpener();
    DialogAnswerer dialogs(GTK_RESPONSE_OK);
    warpTo(pointOf(c.pressAt));
    x.pressButton(c.button);
    warpTo(pointOf(c.releaseAt));
    x.releaseButton(c.button);
    // The opener is started inside the release handler, so it exists once the events are handled.
    gui.settle();
    EXPECT_EQ(openerChildren(), 0);
    EXPECT_THAT(folder.started(), testing::IsEmpty());
    EXPECT_THAT(dialogs.texts(), testing::IsEmpty());

    // The same window still takes a real click afterwards.
    clickAt(onLink());
    EXPECT_TRUE(gui.pumpUntil([&] { return folder.started().size() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(
    PublisherLink, PublisherLinkGesture,
    testing::Values(GestureCase{"RightClick", 3, Place::Link, Place::Link},
                    GestureCase{"MiddleClick", 2, Place::Link, Place::Link},
                    GestureCase{"LeftReleasedOffTheLink", 1, Place::Link, Place::OffLink},
                    GestureCase{"LeftReleasedOutsideTheWindow", 1, Place::Link, Place::Outside},
                    GestureCase{"LeftPressedOffTheLink", 1, Place::OffLink, Place::Link}),
    twtest::CaseNamer());

TEST_F(PublisherLink, OpenerThatCannotStartIsReportedAndOkLeavesTheToolWorking) {
    // Found on PATH and executable, but no format the system can run.
    writeFile(folder.opener(), std::string("\x7f\x01garbage\x00\x02", 11), fs::perms::owner_all);
    DialogAnswerer dialogs(GTK_RESPONSE_OK);
    clickAt(onLink());
    ASSERT_TRUE(gui.pumpUntil([&] { return dialogs.shown(); })) << "no error report";
    EXPECT_THAT(dialogs.text(), testing::HasSubstr("xdg-open"));

    constexpr ScreenPoint kRest{123, 45};
    warpTo(kRest);
    press(XK_F11);
    EXPECT_TRUE(gui.pumpUntil([&] { return fields() == Fields{"123", "45"}; }));
    release(XK_F11);
    // With a program that runs in its place, the link works as before.
    folder.installRecordingOpener();
    clickAt(onLink());
    EXPECT_TRUE(gui.pumpUntil([&] { return folder.started().size() == 1; }));
    EXPECT_THAT(dialogs.texts(), testing::SizeIs(1)) << "reported more than once";
}

} // namespace
