// TButton.h: a push button.
#pragma once

#include <memory>
#include <string>

#include "TControl.h"

class FrameHold;

class TButton : public TControl {
public:
    explicit TButton(TForm* owner);
    ~TButton() override;

    void SetCaption(const std::string& Caption);
    const std::string& Caption() const { return caption_; }

    TNotifyEvent OnClick;

    // Presses the button as a click would; for tests.
    void Click();

private:
    static void onClicked(_GtkWidget*, void* self) noexcept;

    std::string caption_;
    // The hover state: a pointer that only passes over the button (a click run's pointer that
    // leaves Start and comes back) redraws nothing.
    std::unique_ptr<FrameHold> crossings_;
};
