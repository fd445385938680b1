// EventLog.h: what the recording stand-ins were asked to do, in order, as readable lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// One shared log for the mouse, key and services stand-ins, so their interleaving shows. A
// line named by failOn() is logged and then thrown, as a backend that fails would.
class EventLog {
public:
    void add(const std::string& line) {
        lines_.push_back(line);
        if (line == failOn_)
            throw std::runtime_error(line);
    }
    void failOn(std::string line) { failOn_ = std::move(line); }
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    std::string failOn_;
};

inline const std::string kProcess = "process";

inline std::string motion(int32_t x, int32_t y) {
    return "motion " + std::to_string(x) + "," + std::to_string(y);
}
inline std::string buttonDown(uint32_t xButton) {
    return "button down " + std::to_string(xButton);
}
inline std::string buttonUp(uint32_t xButton) {
    return "button up " + std::to_string(xButton);
}

inline std::string keysymText(uint32_t keysym) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(keysym));
    return text;
}
inline std::string keyDown(uint32_t keysym) {
    return "key down " + keysymText(keysym);
}
inline std::string keyUp(uint32_t keysym) {
    return "key up " + keysymText(keysym);
}
