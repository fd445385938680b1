// TSpinEdit.h: a spin box of whole numbers between MinValue and MaxValue.
#pragma once

#include "TControl.h"

class TSpinEdit : public TControl {
public:
    explicit TSpinEdit(TForm* Owner);

    void SetMinValue(int MinValue);
    void SetMaxValue(int MaxValue);
    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }

    // Takes over text typed but not yet confirmed, clamped to the range; text that is no number
    // leaves the last value.
    int Value() const;
    void SetValue(int Value);

private:
    int min_ = 0;
    int max_ = 100;
};
