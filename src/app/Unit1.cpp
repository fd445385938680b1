// Unit1.cpp: the main window's layout and handlers: the click run and the hotkey poll.
#include "Unit1.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "Icons.h"
#include "InputServices.h"
#include "Platform.h"
#include "ProcessSetup.h"
#include "SyntheticInput.h"
#include "SysUtils.h"
#include "TApplication.h"

TForm1* Form1 = nullptr;

int32_t TargetX = 0;
int32_t TargetY = 0;
int32_t ClicksLeft = 0;
TPoint CursorPoint;

std::unique_ptr<KeymapConnection> HotkeyDisplay;
uint8_t KeycodeF11 = 0;
uint8_t KeycodeF2 = 0;
bool F2WasDown = false;

const char* const CreditText = TAPWRIGHT_CREDIT_TEXT;
const char* const ProductPageUrl = TAPWRIGHT_PRODUCT_URL;

namespace {

constexpr uint32_t kKeysymF11 = 0xFFC8;
constexpr uint32_t kKeysymF2 = 0xFFBF;

TLabel* newLabel(TForm* owner, int left, int top, int width, int height, const char* caption) {
    auto* label = owner->Add<TLabel>(owner);
    label->SetBounds(left, top, width, height);
    label->SetCaption(caption);
    return label;
}

// A release held back for more than a millisecond waits for a window manager or a server that is
// busy, and every query of the poll is one more request for that server: the poll's period
// doubles after each kPollsPerPeriod polls, up to a millisecond. Holds of a fraction of a
// millisecond are seen within the first period as before.
constexpr unsigned kPollsPerPeriod = 20;
constexpr unsigned kSlowestPollUs = 1000;
unsigned heldPollUs = ClickCycle::kHeldPollUs;
unsigned pollsAtThisPeriod = 0;
// Timer4 counts down a click's gap (ClickDevices::wakeIn) rather than polling.
bool gapWait = false;

void startHeldPoll(bool atOnce) {
    heldPollUs = ClickCycle::kHeldPollUs;
    pollsAtThisPeriod = 0;
    Form1->Timer4->setPeriodUs(heldPollUs);
    if (atOnce)
        Form1->Timer4->startAtOnce();
    else
        Form1->Timer4->SetEnabled(true);
}

void slowDownHeldPoll() {
    if (!Form1 || !Form1->Timer4->Enabled() || gapWait || ++pollsAtThisPeriod < kPollsPerPeriod ||
        heldPollUs == kSlowestPollUs)
        return;
    pollsAtThisPeriod = 0;
    heldPollUs = std::min(2 * heldPollUs, kSlowestPollUs);
    Form1->Timer4->setPeriodUs(heldPollUs);
    // The new period applies from the next arming.
    Form1->Timer4->SetEnabled(false);
    Form1->Timer4->SetEnabled(true);
}

void showCountdown() {
    if (Form1)
        Form1->Label8->HoldDisplay(false);
}

// The click's pointer, clock, mouse and timers: the window layer's and GlobalMouseInput.
class WindowClickDevices final : public ClickDevices {
public:
    PointerReading readPointer() override {
        const PointerState pointer = pointerState();
        return {pointer.position, pointer.buttons.Contains(ssLeft)};
    }
    TPoint screenSize() override { return ::screenSize(); }
    uint32_t nowMs() override { return GetTickCount(); }
    bool movePointer(TPoint to, TPoint& from) override {
        if (!GlobalMouseInput->MovePointer({}, to.X, to.Y))
            return false;
        if (const std::optional<TPoint> before = GlobalMouseInput->PointerBeforeLastMotion())
            from = *before;
        return true;
    }
    // On the window's own connection, which is always there: the way home needs no new one.
    bool movePointerIfAt(TPoint from, TPoint to) override {
        warpPointerIfAt(from, to);
        inputServices().processMessages();
        return true;
    }
    bool pressLeft() override { return GlobalMouseInput->PressButton(mbLeft, {}); }
    bool releaseLeft() override {
        // The countdown set for this click is drawn in the release's event processing, after
        // the release has gone out.
        showCountdown();
        return GlobalMouseInput->ReleaseButton(mbLeft, {});
    }
    void setWake(Wake when) override {
        if (!Form1)
            return;
        // The poll keeps its period while it runs; the settle counts from now, also when it was
        // armed already, so it is set off and on again.
        Form1->Timer3->SetEnabled(false);
        if (when == Wake::Poll && Form1->Timer4->Enabled() && !gapWait)
            return;
        Form1->Timer4->SetEnabled(false);
        gapWait = false;
        if (when == Wake::Settle)
            Form1->Timer3->SetEnabled(true);
        else if (when != Wake::Never)
            startHeldPoll(when == Wake::Soon);
    }
    void wakeIn(uint32_t ms) override {
        if (!Form1)
            return;
        Form1->Timer3->SetEnabled(false);
        Form1->Timer4->SetEnabled(false);
        gapWait = true;
        Form1->Timer4->setPeriodUs(ms * 1000);
        Form1->Timer4->SetEnabled(true);
    }
};

// The run's count: each click shows the count before it and lowers it. The countdown's repaint
// waits until the click's release has gone out: in the event processing between press and
// release it would hold the release back, and a window manager that grabs the button answers a
// longer press later.
class RunClickCount final : public ClickCount {
public:
    bool take() override {
        if (ClicksLeft <= 0 || !Form1)
            return false;
        Form1->Label8->HoldDisplay(true);
        Form1->Label8->SetCaption(IntToStr(ClicksLeft));
        --ClicksLeft;
        return true;
    }
    void giveBack() override {
        ++ClicksLeft;
        showCountdown();
    }
};

// The integer of a field's text. A text refused leaves the focus on the field once the error
// report is answered, its text selected, so that the correction can be typed at once.
int32_t intOfField(TEdit* field) {
    Application->setErrorFocus(field);
    const int32_t value = StrToInt(field->Text());
    Application->setErrorFocus(nullptr);
    return value;
}

WindowClickDevices clickDevices;
RunClickCount clickCount;

// A stop of the process was asked for and waits for the click to come to rest.
bool suspendWanted = false;

void suspendWhenAtRest() {
    if (!suspendWanted)
        return;
    Click.finish();
    // The click under way, or a send that failed, comes back here from its timer.
    if (!Click.atRest())
        return;
    suspendWanted = false;
    suspendProcess();
    // Back after SIGCONT: the run goes on at its schedule from now, without the clicks that fell
    // due while the process was stopped.
    if (Form1)
        Form1->Timer2->restart();
}

} // namespace

ClickCycle Click(clickDevices, clickCount);

TForm1::TForm1() {
    SetCaption("Tapwright");
    SetBounds(397, 306, 337, 208);
    SetIcon(iconImages());

    Label2 = newLabel(this, 25, 35, 13, 17, "X:");
    Label3 = newLabel(this, 192, 32, 12, 17, "Y:");
    Edit_X = Add<TEdit>(this);
    Edit_X->SetBounds(47, 30, 80, 27);
    Edit_X->SetTabOrder(0);
    Edit_Y = Add<TEdit>(this);
    Edit_Y->SetBounds(216, 28, 80, 27);
    Edit_Y->SetTabOrder(1);
    Label4 = newLabel(this, 24, 8, 156, 17, "Press F11 to get X, Y");
    Label4->SetFont(TFont{.Name = "Sans", .Height = -13, .Style = fsBold});
    SpinEdit1 = Add<TSpinEdit>(this);
    SpinEdit1->SetBounds(152, 58, 96, 27);
    SpinEdit1->SetMaxValue(100000);
    SpinEdit1->SetValue(50);
    SpinEdit1->SetTabOrder(2);
    Label1 = newLabel(this, 25, 64, 125, 17, "delay before click: ");
    Label5 = newLabel(this, 25, 93, 93, 17, "repeat count: ");
    SpinEdit2 = Add<TSpinEdit>(this);
    SpinEdit2->SetBounds(152, 88, 96, 27);
    SpinEdit2->SetMaxValue(1000000000);
    SpinEdit2->SetValue(100);
    SpinEdit2->SetTabOrder(3);
    Label6 = newLabel(this, 264, 64, 54, 17, "milli sec");
    Button1 = Add<TButton>(this);
    Button1->SetBounds(224, 160, 104, 40);
    Button1->SetCaption("Start (F2)");
    Button1->SetTabOrder(4);
    Label7 = newLabel(this, 25, 132, 79, 17, "countdown:");
    Label8 = newLabel(this, 112, 132, 1, 1, "");
    Label10 = newLabel(this, 24, 176, 165, 17, CreditText);
    Label10->SetCursor(crHandPoint);
    Label10->SetFont(TFont{.Name = "Tahoma",
                           .Height = -13,
                           .Style = fsUnderline,
                           .Color = clBlue,
                           .CharSet = RUSSIAN_CHARSET,
                           .Pitch = fpVariable,
                           .Quality = fqDraft});
    Timer1 = Add<TTimer>();
    Timer2 = Add<TTimer>();
    Timer3 = Add<TTimer>();
    Timer4 = Add<TTimer>();

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Label10->OnClick = [this](TObject* Sender) { Label10Click(Sender); };
    Timer1->OnTimer = [this](TObject* Sender) { Timer1Timer(Sender); };
    Timer2->OnTimer = [this](TObject* Sender) { Timer2Timer(Sender); };
    Timer3->OnTimer = [this](TObject* Sender) { Timer3Timer(Sender); };
    Timer4->OnTimer = [this](TObject* Sender) { Timer4Timer(Sender); };

    Timer1->SetInterval(100);
    Timer1->SetEnabled(true);
    Timer2->SetInterval(10);
    Timer2->SetEnabled(false);
    // A click that takes longer than the delay now and then costs the run no click.
    Timer2->setCatchUpUs(ClickCycle::kCatchUpMs * 1000);
    Timer3->SetInterval(SettleMs);
    Timer3->SetEnabled(false);
    Timer4->SetInterval(1);
    Timer4->setPeriodUs(ClickCycle::kHeldPollUs);
    Timer4->SetEnabled(false);
    // An error report opened just after a click must not keep the pointer on the target.
    Timer3->TicksWhileReporting = true;
    Timer4->TicksWhileReporting = true;

    // For screen readers: each field and the countdown with its caption, the hint and the unit
    // as descriptions, the credit line as a link, and a run's start and end, however they come,
    // but not each click.
    Label2->SetFocusControl(Edit_X);
    Label3->SetFocusControl(Edit_Y);
    Label1->SetFocusControl(SpinEdit1);
    Label5->SetFocusControl(SpinEdit2);
    Label7->SetFocusControl(Label8);
    Edit_X->SetDescribedBy(Label4);
    Edit_Y->SetDescribedBy(Label4);
    SpinEdit1->SetDescribedBy(Label6);
    Label10->SetLink(true);
    Timer2->OnStartTimer = [this](TObject*) {
        Announce("Clicking started");
        Label8->HoldAccessibleUpdates(true);
    };
    Timer2->OnStopTimer = [this](TObject*) {
        Announce(ClicksLeft > 0 ? "Clicking stopped" : "Clicking finished");
        Label8->HoldAccessibleUpdates(false);
    };
}

void TForm1::Button1Click(TObject*) {
    if (Timer2->Enabled()) {
        Timer2->SetEnabled(false);
        Click.stop();
        Label8->SetCaption("");
        Button1->SetCaption("Start (F2)");
        return;
    }
    if (Edit_X->Text().empty() || Edit_Y->Text().empty())
        return;
    ClicksLeft = SpinEdit2->Value();
    TargetX = intOfField(Edit_X);
    TargetY = intOfField(Edit_Y);
    const auto delayMs = static_cast<unsigned>(SpinEdit1->Value());
    Click.begin({TargetX, TargetY}, delayMs);
    // Interval first, while disabled, so the first tick comes one full delay after the start.
    Timer2->SetInterval(delayMs);
    Timer2->SetEnabled(true);
    Button1->SetCaption("Stop (F2)");
}

void TForm1::Timer2Timer(TObject*) {
    if (ClicksLeft <= 0) {
        Timer2->SetEnabled(false);
        Click.endRun();
        Label8->SetCaption("");
        Button1->SetCaption("Start (F2)");
        return;
    }
    // The ticks that pass while the process waits to stop, or is stopped, are skipped.
    if (suspendWanted) {
        suspendWhenAtRest();
        return;
    }
    Click.due();
    CursorPoint = Click.lastReading().position;
}

void TForm1::Timer3Timer(TObject*) {
    Click.wake();
    suspendWhenAtRest();
}

void TForm1::Timer4Timer(TObject*) {
    Click.wake();
    slowDownHeldPoll();
    suspendWhenAtRest();
}

void TForm1::FormCreate(TObject*) {
    F2WasDown = false;
    // Without a connection both hotkeys stay inert; the rest of the tool works as usual.
    HotkeyDisplay = KeymapConnection::open();
    if (HotkeyDisplay) {
        KeycodeF11 = HotkeyDisplay->KeysymToKeycode(kKeysymF11);
        KeycodeF2 = HotkeyDisplay->KeysymToKeycode(kKeysymF2);
    }
    // Last, so that OK on the report leaves a window whose fields and F11 work.
    if (!SyntheticInputAvailable())
        throw std::runtime_error("The X server has no XTest extension, so no click can be sent");
}

void TForm1::FormDestroy(TObject*) {
    HotkeyDisplay.reset();
}

void TForm1::Label10Click(TObject*) {
    OpenInBrowser(ProductPageUrl);
}

void TForm1::Timer1Timer(TObject*) {
    std::array<uint8_t, 32> keys{};
    if (HotkeyDisplay)
        HotkeyDisplay->QueryKeymap(keys);
    CursorPoint = GetCursorPos();
    // Keycode 0 reads bit 0 of byte 0, which the server never sets: keycodes start at 8.
    const auto down = [&keys](uint8_t keycode) {
        return (keys[keycode >> 3] >> (keycode & 7)) & 1;
    };
    if (down(KeycodeF11)) {
        Edit_X->SetText(IntToStr(CursorPoint.X));
        Edit_Y->SetText(IntToStr(CursorPoint.Y));
    }
    // F2 toggles on its press only: a tap lasts one or two polls, and a key held down must not
    // start and stop the run over and over. Recorded before the toggle, which may throw.
    const bool f2Pressed = down(KeycodeF2) && !F2WasDown;
    F2WasDown = down(KeycodeF2);
    if (f2Pressed)
        Button1Click(this);
}

void suspendAfterTheClick() {
    suspendWanted = true;
    suspendWhenAtRest();
}

void finishPendingMoveBack() {
    if (!Form1)
        return;
    // The move back processes events: no click or hotkey may run in them any more.
    Form1->Timer1->SetEnabled(false);
    Form1->Timer2->SetEnabled(false);
    Click.finish();
    Form1->Timer3->SetEnabled(false);
    Form1->Timer4->SetEnabled(false);
}
