// TLabel.h: a caption that sizes itself to its text; clickable when OnClick is set.
#pragma once

#include "TControl.h"
#include "TFont.h"

#include <string>

enum TCursor : int8_t { crDefault = 0, crHandPoint = -21 };

class TLabel : public TControl {
public:
    explicit TLabel(TForm* Owner);

    void SetCaption(const std::string& Caption);
    const std::string& Caption() const { return caption_; }

    void SetFont(const TFont& Font);
    const TFont& Font() const { return font_; }

    void SetCursor(TCursor Cursor);
    TCursor Cursor() const { return cursor_; }

    // Left button pressed on the label and released over it.
    TNotifyEvent OnClick;

protected:
    bool AutoSize() const override { return true; }

private:
    static int onPress(_GtkWidget*, void* event, void* self) noexcept;
    static int onRelease(_GtkWidget*, void* event, void* self) noexcept;
    static void onRealize(_GtkWidget*, void* self) noexcept;

    _GtkWidget* label_ = nullptr;
    std::string caption_;
    TFont font_;
    TCursor cursor_ = crDefault;
    bool pressed_ = false;
};
