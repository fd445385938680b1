// TControl.h: a control placed at a fixed position in its form's client area.
#pragma once

#include "Types.h"

struct _GtkWidget;
class TForm;
class TLabel;

class TControl : public TObject {
public:
    ~TControl() override;

    // In design pixels, which the form scales; Width() and Height() give them back as set.
    void SetBounds(int Left, int Top, int Width, int Height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // -1 (the default) keeps the control out of the Tab cycle.
    void SetTabOrder(int TabOrder);
    int TabOrder() const { return tabOrder_; }

    // The label says more about this control (a hint, a unit): assistive technology reads its
    // caption as the control's description, and relates the two.
    void SetDescribedBy(const TLabel* Label);

    // The keyboard focus of its window; a field's text is selected, so that what is typed
    // replaces it.
    void SetFocus();

    // Client point of this control to screen coordinates.
    TPoint ClientToScreen(TPoint point) const;

    // The GTK widget; for the window layer and tests only.
    _GtkWidget* Handle() const { return widget_; }

protected:
    // The control is put into owner's client area; widget may be null for a control with no
    // widget of its own (test stand-ins).
    TControl(TForm* owner, _GtkWidget* widget);
    // Whether the layout size is a fixed size request; auto-sized labels keep their natural size.
    virtual bool AutoSize() const { return false; }

    TForm* owner_ = nullptr;

private:
    _GtkWidget* widget_ = nullptr;
    int width_ = 0, height_ = 0;
    int tabOrder_ = -1;
};
