// TLabel.h: a caption that sizes itself to its text; clickable when OnClick is set.
#pragma once

#include <cstdint>
#include <string>

#include "GlibSource.h"
#include "TControl.h"
#include "TFont.h"

enum TCursor : int8_t { crDefault = 0, crHandPoint = -21 };

// A label has no X window of its own, so it never covers or takes input from the controls it
// overlaps; its form hands it the clicks and the cursor of its area.
class TLabel : public TControl {
public:
    explicit TLabel(TForm* owner);

    // Caption() changes at once, and so does the widget, except while captions follow each
    // other faster than a display shows them (a countdown at a 1 ms delay): then the widget
    // shows the latest one at the end of the frame, and one repaint per frame is paid for.
    void SetCaption(const std::string& Caption);
    const std::string& Caption() const { return caption_; }

    // Its height is in design pixels, scaled with the layout. Its colour shows while it stands out
    // from the window's background (4.5:1); where it would not, as blue on a dark theme, the
    // label takes the theme's link colour, or else its text colour.
    void SetFont(const TFont& Font);

    void SetCursor(TCursor Cursor);

    // Left button pressed on the label and released over it.
    TNotifyEvent OnClick;

    // For the form, which hands its labels the left button and the pointer: whether a client
    // point of the form lies on the label, and whether the pointer on it shows a hand.
    bool contains(int formX, int formY) const;
    bool showsHand() const { return cursor_ == crHandPoint; }
    // Whether the button went down on this label; whether it came up on it. A release is a
    // click when both hold: then buttonUp returns true, and the form runs OnClick.
    void buttonDown(bool onLabel) { pressed_ = onLabel; }
    bool buttonUp(bool onLabel);

protected:
    bool AutoSize() const override { return true; }

private:
    void showCaption();
    static int onFrameEnd(void* self) noexcept;

    std::string caption_;
    GlibSource frameEnd_;   // the pending update of the widget
    int64_t shownAtUs_ = 0; // monotonic time the widget last took a caption
    TCursor cursor_ = crDefault;
    bool pressed_ = false;
};
