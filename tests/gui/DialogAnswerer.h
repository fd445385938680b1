// DialogAnswerer.h: answers the tool's error dialogs for a test, as a user at the screen would.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "GlibSource.h"

struct _GtkWidget;

// The error dialog that is open now, or null.
_GtkWidget* openMessageDialog();

// While it lives, answers every error dialog that opens with `response` (a GtkResponseType) and
// keeps what each showed; `whileOpen` runs once per dialog while it is open, before the answer.
// A dialog nobody expected is answered too, so it fails the test's checks instead of blocking it.
class DialogAnswerer {
public:
    explicit DialogAnswerer(int response, std::function<void()> whileOpen = {});
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    bool shown() const { return !shown_.empty(); }
    std::size_t count() const { return shown_.size(); }
    // The first dialog's title and text; empty while none has opened.
    std::string title() const { return shown_.empty() ? std::string() : shown_.front().title; }
    std::string text() const { return shown_.empty() ? std::string() : shown_.front().text; }
    // Every dialog's text, in the order they opened.
    std::vector<std::string> texts() const;

private:
    struct Shown {
        std::string title;
        std::string text;
    };

    static int check(void* self) noexcept;
    void answer(_GtkWidget* dialog);

    int response_;
    std::function<void()> whileOpen_;
    std::vector<Shown> shown_;
    // Goes with the answerer: no answer comes after it.
    GlibSource source_;
};
