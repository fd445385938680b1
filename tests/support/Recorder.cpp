/*
 * Starts a child process with one window and turns the lines it prints on stdout into Event
 * records. Queries lock mutex_, call parseNew() to consume the complete lines that have come since
 * the last call, and then read ready_, window_ or events_. The waiting calls share waitUntil(),
 * which does the same in a loop and gives up the mutex while it sleeps. parsed_ is the offset in
 * the child's output up to which lines have been taken, so a line is parsed only once.
 */
#include "Recorder.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <sstream>
#include <utility>

namespace twtest {

using namespace std::chrono_literals;

const char* toString(Event::Type type) {
    // In the order of Event::Type.
    static constexpr const char* kNames[] = {"ButtonDown", "ButtonUp", "KeyDown",
                                             "KeyUp",      "Motion",   "FocusGained",
                                             "FocusLost",  "Delete",   "Click"};
    // Click has to stay the last enumerator: a type added before it without a name here fails the
    // build, but one added after it passes this check and prints as "?".
    static_assert(std::size(kNames) == Event::Click + 1);
    return type >= 0 && type <= Event::Click ? kNames[type] : "?";
}

namespace {

// Returns false for a blank line, an unknown first word, or a field that is missing or not a
// number. After false, e may be half filled, so it is to be used only on true. Example: "click 1
// 5000" gives type Click, button 1 and timeUs 5000.
bool parseLine(const std::string& line, Event& e) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word))
        return false;
    e = Event{};
    e.line = line;
    if (word == "press" || word == "release") {
        e.type = word == "press" ? Event::ButtonDown : Event::ButtonUp;
        return static_cast<bool>(in >> e.button_or_keycode >> e.x >> e.y >> e.xRoot >> e.yRoot >>
                                 e.state >> e.serverTime >> e.timeUs);
    }
    if (word == "keypress" || word == "keyrelease") {
        e.type = word == "keypress" ? Event::KeyDown : Event::KeyUp;
        // Only the keysym is hexadecimal: "61" is read as 0x61. Without the switch back to
        // std::dec, the state and both times after it would be read as hex too.
        return static_cast<bool>(in >> e.button_or_keycode >> std::hex >> e.keysym >> std::dec >>
                                 e.state >> e.serverTime >> e.timeUs);
    }
    if (word == "motion") {
        e.type = Event::Motion;
        return static_cast<bool>(in >> e.x >> e.y >> e.xRoot >> e.yRoot >> e.state >>
                                 e.serverTime >> e.timeUs);
    }
    if (word == "focusin" || word == "focusout") {
        e.type = word == "focusin" ? Event::FocusGained : Event::FocusLost;
        return static_cast<bool>(in >> e.focusMode >> e.focusDetail >> e.timeUs);
    }
    if (word == "click") {
        e.type = Event::Click;
        return static_cast<bool>(in >> e.button_or_keycode >> e.timeUs);
    }
    if (word == "delete") {
        e.type = Event::Delete;
        return static_cast<bool>(in >> e.timeUs);
    }
    return false;
}

} // namespace

Recorder::Recorder(const std::string& display, int x, int y, int w, int h,
                   const RecorderOptions& options) {
    char geometry[96];
    // %+d always prints a sign, which the geometry form needs: w 200, h 100, x 10, y -5 gives
    // "200x100+10-5".
    std::snprintf(geometry, sizeof geometry, "%dx%d%+d%+d", w, h, x, y);
    std::vector<std::string> argv = {options.program, "--display", display,      "--geometry",
                                     geometry,        "--title",   options.title};
    if (options.focus)
        argv.push_back("--focus");
    if (options.motion)
        argv.push_back("--motion");
    for (const auto& [flag, ms] : {std::pair{"--click-lag", options.clickLagMs},
                                   std::pair{"--hold-press", options.holdPressMs}})
        if (ms >= 0) {
            // 0 is a real setting and is passed on; only a negative value, the default, leaves the
            // flag out.
            argv.push_back(flag);
            argv.push_back(std::to_string(ms));
        }
    argv.push_back(options.overrideRedirect ? "--override-redirect" : "--no-override-redirect");
    process_ = std::make_unique<ChildProcess>(
        argv, std::map<std::string, std::string>{{"DISPLAY", display}});
}

Recorder::~Recorder() = default; // ChildProcess kills and reaps

// Takes whole lines only. With "ready 42\nmot" as fresh output, pos ends at 9, so parsed_ grows by
// 9 and "mot" is read again next time, together with the rest of its line.
void Recorder::parseNew() {
    std::string fresh = process_->stdoutFrom(parsed_);
    std::size_t pos = 0;
    while (true) {
        std::size_t nl = fresh.find('\n', pos);
        if (nl == std::string::npos)
            break;
        std::string line = fresh.substr(pos, nl - pos);
        pos = nl + 1;
        // Only the first "ready" line sets the window; a later one would go through parseLine()
        // and end in unparsed_.
        if (!ready_ && line.rfind("ready", 0) == 0) {
            ready_ = true;
            std::istringstream in(line.substr(5));
            in >> window_;
            continue;
        }
        Event e;
        if (parseLine(line, e))
            events_.push_back(std::move(e));
        else
            unparsed_.push_back(line);
    }
    parsed_ += pos;
}

// done() runs with mutex_ held, and std::mutex is not recursive, so it must read the members or
// call countParsed(), never a public query such as count().
bool Recorder::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + deadline;
    while (true) {
        std::size_t seen = 0;
        {
            std::lock_guard lock(mutex_);
            parseNew();
            if (done())
                return true;
            // Copied under the lock, since another thread may move parsed_ on once the lock is
            // gone.
            seen = parsed_;
        }
        const auto now = clock::now();
        if (now >= end || process_->stdoutClosed()) {
            // The last lines may have come with the end of the output.
            std::lock_guard lock(mutex_);
            parseNew();
            return done();
        }
        // Wakes as soon as more output comes (or 50 ms, to notice a quiet death).
        process_->waitForStdoutBeyond(
            seen, std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now), 50ms));
    }
}

bool Recorder::waitReady(std::chrono::milliseconds deadline) {
    return waitUntil([&] { return ready_; }, deadline);
}

bool Recorder::ready() {
    std::lock_guard lock(mutex_);
    parseNew();
    return ready_;
}

unsigned long Recorder::window() {
    std::lock_guard lock(mutex_);
    parseNew();
    return window_;
}

std::vector<Event> Recorder::events() {
    std::lock_guard lock(mutex_);
    parseNew();
    return events_;
}

std::vector<Event> Recorder::events(Event::Type type) {
    std::lock_guard lock(mutex_);
    parseNew();
    std::vector<Event> result;
    for (const auto& e : events_)
        if (e.type == type)
            result.push_back(e);
    return result;
}

// Does not lock, so that waitForCount() can use it inside waitUntil().
std::size_t Recorder::countParsed(Event::Type type) const {
    return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(),
                                                  [&](const Event& e) { return e.type == type; }));
}

std::size_t Recorder::count(Event::Type type) {
    std::lock_guard lock(mutex_);
    parseNew();
    return countParsed(type);
}

// Holds for n or more events since the last clear(), so n = 0 succeeds at once.
bool Recorder::waitForCount(Event::Type type, std::size_t n, std::chrono::milliseconds deadline) {
    return waitUntil([&] { return countParsed(type) >= n; }, deadline);
}

void Recorder::clear() {
    std::lock_guard lock(mutex_);
    // Output that has already come is parsed first so that it is forgotten too; otherwise the next
    // query would report it as new. ready_, window_ and parsed_ stay as they are.
    parseNew();
    events_.clear();
    unparsed_.clear();
}

std::string Recorder::describe() {
    std::lock_guard lock(mutex_);
    parseNew();
    std::ostringstream out;
    out << "tw-recorder pid " << process_->pid() << (ready_ ? ", ready" : ", not ready")
        << ", window " << window_ << ", " << events_.size() << " event(s)";
    if (process_->exited())
        out << ", exited with status " << process_->exitStatus();
    out << ":\n";
    for (const auto& e : events_)
        out << "  " << toString(e.type) << ": " << e.line << "\n";
    for (const auto& l : unparsed_)
        out << "  (unparsed) " << l << "\n";
    std::string err = process_->stderrText();
    if (!err.empty())
        out << "stderr:\n" << err;
    return out.str();
}

} // namespace twtest
