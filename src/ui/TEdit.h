// TEdit.h: a one-line text field.
#pragma once

#include <string>

#include "TControl.h"

class TEdit : public TControl {
public:
    explicit TEdit(TForm* owner);

    std::string Text() const;
    // Leaves the widget untouched when Text equals the current text.
    void SetText(const std::string& Text);
};
