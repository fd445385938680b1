// Unit1.h: the main window, its handlers, and the state of the click run and the hotkeys.
#pragma once

#include <cstdint>
#include <memory>

#include "ClickCycle.h"
#include "KeymapConnection.h"
#include "TButton.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TSpinEdit.h"
#include "TTimer.h"

class TForm1 : public TForm {
public:
    // Creates the controls in layout order and binds the handlers.
    TForm1();

    TButton* Button1;
    TEdit* Edit_X;
    TEdit* Edit_Y;
    TLabel* Label1;
    TLabel* Label10;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TSpinEdit* SpinEdit1;
    TSpinEdit* SpinEdit2;
    TTimer* Timer1;
    TTimer* Timer2;
    TTimer* Timer3;
    TTimer* Timer4;

    void Button1Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void Label10Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void Timer3Timer(TObject* Sender);
    void Timer4Timer(TObject* Sender);
};

extern TForm1* Form1;

// The click run: read from the window at each start, used by every tick.
extern int32_t TargetX;
extern int32_t TargetY;
extern int32_t ClicksLeft;
// The pointer position last sampled, by a click tick or a hotkey poll.
extern TPoint CursorPoint;

// Each click of the run, and its way back: Timer3 ticks the settle time after a release
// (SettleMs), Timer4 the poll for a release that a window manager holds back, or the wait that
// keeps a late click half a delay after the one before.
inline constexpr unsigned SettleMs = ClickCycle::kSettleMs;
extern ClickCycle Click;

// At the end of the process, before the input objects go: stops the run and makes a pending move
// back at once.
void finishPendingMoveBack();
// Ctrl+Z: no new click starts; the click under way completes, the pointer goes home at once, and
// then the process stops. Once continued, the run goes on at its schedule.
void suspendAfterTheClick();

// The hotkey poll's own connection and the keys it watches (0: no key carries the keysym).
extern std::unique_ptr<KeymapConnection> HotkeyDisplay;
extern uint8_t KeycodeF11;
extern uint8_t KeycodeF2;
// Whether the last poll saw F2 down; false before the first poll.
extern bool F2WasDown;

// The credit line and the page it opens, fixed when the tool is built.
extern const char* const CreditText;
extern const char* const ProductPageUrl;
