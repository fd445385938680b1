// TButton.h: a push button.
#pragma once

#include "TControl.h"

#include <string>

class TButton : public TControl {
public:
    explicit TButton(TForm* Owner);

    void SetCaption(const std::string& Caption);
    const std::string& Caption() const { return caption_; }

    TNotifyEvent OnClick;

    // Presses the button as a click would; for tests.
    void Click();

private:
    static void onClicked(_GtkWidget*, void* self) noexcept;

    std::string caption_;
};
