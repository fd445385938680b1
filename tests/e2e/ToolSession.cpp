// ToolSession.cpp: starting the real tapwright and working its window through XTest.
#include "ToolSession.h"

#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace twe2e {

namespace {

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

KeySym keysymFor(char c) {
    if (c >= '0' && c <= '9')
        return XK_0 + static_cast<KeySym>(c - '0');
    if (c >= 'a' && c <= 'z')
        return XK_a + static_cast<KeySym>(c - 'a');
    if (c == '-')
        return XK_minus;
    throw std::invalid_argument(std::string("typeText: no key for '") + c + "'");
}

} // namespace

void typeText(twtest::XTestClient& x, const std::string& text) {
    for (char c : text)
        x.tapKey(keysymFor(c));
}

unsigned pointerButtons(twtest::XTestClient& x) {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(x.display(), x.root(), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

ToolSession::ToolSession(twtest::XTestClient& x, const std::string& display, const ToolStart& start)
    : x_(x) {
    std::vector<std::string> argv{TW_TAPWRIGHT_PATH};
    argv.insert(argv.end(), start.args.begin(), start.args.end());
    std::map<std::string, std::string> env = start.env;
    env.try_emplace("DISPLAY", display);
    twtest::ChildOptions options;
    options.unsetEnv = start.unsetEnv;
    options.ownProcessGroup = start.ownProcessGroup;
    options.openFilesLimit = start.openFilesLimit;
    process_ = std::make_unique<twtest::ChildProcess>(std::move(argv), std::move(env), options);
    window_ = x_.waitForWindow("Tapwright", std::chrono::seconds(20));
    if (!window_)
        throw std::runtime_error("no viewable window \"Tapwright\" appeared; " + describe());
    const auto geometry = x_.windowGeometry(window_);
    if (!geometry)
        throw std::runtime_error("the window \"Tapwright\" went away; " + describe());
    origin_ = {geometry->x, geometry->y};
}

twtest::ScreenPoint ToolSession::pointIn(const ClientRect& control) const {
    return {origin_.x + control.left + 10, origin_.y + control.top + control.height / 2};
}

twtest::ScreenPoint ToolSession::centreOf(const ClientRect& control) const {
    return {origin_.x + control.left + control.width / 2,
            origin_.y + control.top + control.height / 2};
}

void ToolSession::fill(const ClientRect& field, const std::string& text) {
    // No window manager: the keyboard focus follows the pointer, so it stays on the field.
    const auto at = pointIn(field);
    x_.warpPointer(at.x, at.y);
    x_.click(1);
    x_.tapKey(XK_Home);
    x_.pressKey(XK_Shift_L);
    x_.tapKey(XK_End);
    x_.releaseKey(XK_Shift_L);
    typeText(x_, text);
    // A spin box takes a typed value over when it loses the focus.
    x_.tapKey(XK_Tab);
}

void ToolSession::clickStartThenRestAt(twtest::ScreenPoint rest) {
    // In from outside the window: GTK learns of moves within its window from motion hints, a
    // moment late, and a press that comes first finds the button not yet entered, so the button
    // ignores the click. Entering the window is reported at once.
    x_.warpPointer(origin_.x - 20, origin_.y - 20);
    const auto at = centreOf(kStartButton);
    x_.warpPointer(at.x, at.y);
    x_.pressButton(1);
    // Release and move in one batch, before the tool has even seen the release: the first click
    // comes one delay after it, and a move that arrived during a click would be undone by that
    // click's return of the pointer to where the click found it.
    XTestFakeButtonEvent(x_.display(), 1, False, CurrentTime);
    XTestFakeMotionEvent(x_.display(), DefaultScreen(x_.display()), rest.x, rest.y, CurrentTime);
    x_.sync();
}

std::vector<char> ToolSession::countdownPixels() {
    twtest::XErrorTrap trap(x_.display());
    std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(x_.display(), window_, kCountdownArea.left, kCountdownArea.top,
                  kCountdownArea.width, kCountdownArea.height, AllPlanes, ZPixmap));
    if (trap.sync() != 0 || !image)
        return {};
    const char* data = image->data;
    return {data, data + static_cast<std::size_t>(image->bytes_per_line) * image->height};
}

int ToolSession::close(std::chrono::milliseconds deadline) {
    x_.sendDeleteWindow(window_);
    if (!process_->waitExit(deadline))
        return -1;
    return process_->exitStatus();
}

std::string ToolSession::describe() {
    std::ostringstream out;
    out << "tapwright pid " << process_->pid();
    if (process_->running())
        out << ", running";
    else
        out << ", exited with status " << process_->exitStatus();
    out << "\n--- its stdout:\n"
        << process_->stdoutText() << "--- its stderr:\n"
        << process_->stderrText() << "---";
    return out.str();
}

} // namespace twe2e
