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
    ~TLabel() override;

    // Caption() changes at once, and so does the widget, except while captions follow each
    // other faster than a display shows them (a countdown at a 1 ms delay): then the widget
    // shows the latest one at the end of the frame, and one repaint per frame is paid for.
    void SetCaption(const std::string& Caption);
    const std::string& Caption() const { return caption_; }
    // While held, the widget keeps what it shows and Caption() alone changes, except for an empty
    // caption, which shows at once as ever; the latest caption is shown once the hold ends, as
    // SetCaption would show it then. For a caption set just before work that a repaint must not
    // hold up (between a click's press and its release).
    void HoldDisplay(bool Hold);

    // Its height is in design pixels, scaled with the layout. Its colour shows while it stands out
    // from the window's background (4.5:1); where it would not, as blue on a dark theme, the
    // label takes the theme's link colour, or else its text colour.
    void SetFont(const TFont& Font);

    void SetCursor(TCursor Cursor);

    // Left button pressed on the label and released over it, or the link's action done by
    // assistive technology.
    TNotifyEvent OnClick;
    // Runs OnClick as a click on the label does.
    void Click();

    // The label is the caption of FocusControl: assistive technology reads the two together,
    // and a control that is no label takes the caption as its name, without the trailing colon
    // and blanks ("delay before click: " names it "delay before click").
    void SetFocusControl(TControl* FocusControl);
    // While held, the caption's changes send assistive technology no event of their own: a
    // screen reader drops the events of an application that floods it, and with them the one
    // that matters. What the label shows is not held, and a reader that asks for the caption
    // gets the one shown, at most a second old (see catchUpAccessible).
    void HoldAccessibleUpdates(bool Hold);
    // A link is announced as one, with one action that does what a click does.
    void SetLink(bool Link) { link_ = Link; }
    bool Link() const { return link_; }

    // For the form, which hands its labels the left button and the pointer: whether a client
    // point of the form lies on the label, and whether the pointer on it shows a hand.
    bool contains(int formX, int formY) const;
    bool showsHand() const { return cursor_ == crHandPoint; }
    // Whether the button went down on this label; whether it came up on it. A release is a
    // click when both hold: then buttonUp returns true, and the form runs OnClick.
    void buttonDown(bool onLabel) { pressed_ = onLabel; }
    bool buttonUp(bool onLabel);

    // For the label's accessible: the TLabel of a widget, or null; and a click as soon as the
    // loop is free, so that the caller (an assistive technology waiting for its answer) is not
    // held by what the click does.
    static TLabel* fromHandle(_GtkWidget* widget);
    void clickSoon();
    // For the label's accessible, before it answers a reader while updates are held: the
    // captions shown since it last caught up reach it now, as one change, and the hold goes on.
    // At most once a second: told of every change of a countdown at 50 ms that it reads, Orca
    // falls behind and drops the announcements.
    void catchUpAccessible();

protected:
    bool AutoSize() const override { return true; }

private:
    void showSoon();
    void showCaption();
    static int onFrameEnd(void* self) noexcept;
    static int onClickSoon(void* self) noexcept;

    std::string caption_;
    GlibSource frameEnd_; // the pending update of the widget
    GlibSource clicks_;   // the pending clicks of the link's action
    int pendingClicks_ = 0;
    int64_t shownAtUs_ = 0; // monotonic time the widget last took a caption
    TCursor cursor_ = crDefault;
    bool pressed_ = false;
    bool link_ = false;
    bool accessibleHeld_ = false;
    bool accessibleBehind_ = false; // a caption was shown while held since the last catch-up
    int64_t nextCatchUpUs_ = 0;     // monotonic time before which no catch-up is made
    bool displayHeld_ = false;
};
