// Notice.h: a short message that assistive technology speaks when it is shown, wherever the
// keyboard focus is.
#pragma once

#include <string>

struct _AtkObject;

// An accessible of the notification role, a child of parent that no widget draws. Screen
// readers speak a notification that appears also while another application has the focus,
// where the change of a control's name or text is spoken only for the focused control.
class Notice {
public:
    Notice(_AtkObject* parent, const std::string& text);
    Notice(const Notice&) = delete;
    Notice& operator=(const Notice&) = delete;
    ~Notice();

    const std::string& text() const { return text_; }
    // Shows the notice (again), which has it spoken once.
    void show();

private:
    std::string text_;
    _AtkObject* accessible_ = nullptr;
};
