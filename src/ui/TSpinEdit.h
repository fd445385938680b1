// TSpinEdit.h: a spin box of whole numbers from 0 to MaxValue.
#pragma once

#include "TControl.h"

class TSpinEdit : public TControl {
public:
    explicit TSpinEdit(TForm* owner);

    void SetMaxValue(int MaxValue);

    // Takes over text typed but not yet confirmed, clamped to the range; text that is no number
    // leaves the last value.
    int Value() const;
    void SetValue(int Value);

private:
    void scaleArrows(double factor);
    static void onStyleSet(_GtkWidget*, void*, void* self) noexcept;

    // The resolution the box's text is drawn at once its arrows are scaled; 0: the screen's.
    double textDpi_ = 0;
};
