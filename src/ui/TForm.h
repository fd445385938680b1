// TForm.h: a top-level window whose client area holds controls at fixed positions.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TControl.h"

struct _GtkWidget;
union _GdkEvent;
class FrameHold;
class Notice;
class TLabel;

class TForm : public TObject {
public:
    TForm();
    ~TForm() override;

    void SetCaption(const std::string& Caption);
    // Screen position of the window's top-left corner and the client area's size. Sizes and the
    // positions of controls are design pixels at 96 dpi; the form scales them (see scale()). A
    // scaled window that would run off the screen is shown moved just enough to fit.
    void SetBounds(int Left, int Top, int ClientWidth, int ClientHeight);
    // Icons of several sizes, as PNG data.
    void SetIcon(const TIconImages& pngs);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

    // Creates a component owned by this form; it lives until the form is destroyed.
    template <class T, class... Args> T* Add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        components_.push_back(std::move(owned));
        return raw;
    }

    void Show();
    void Hide();
    bool Visible() const;
    // Closes as the window manager's close command would.
    void Close();

    // Hides the window, runs OnDestroy and destroys the components; once only.
    void Destroy();

    TPoint ClientToScreen(TPoint point) const;

    // The factor of every size and position in the client area, and of the fonts of controls:
    // the desktop's resolution over 96 dpi or the pixels of its default font over those of
    // "Sans 10" at 96 dpi, whichever is larger; exactly 1 for 96 dpi and the usual font. Taken
    // once, when the form is created.
    double scale() const { return scale_; }
    int scaled(int designPixels) const;

    // Has assistive technology speak Message at once, also while another application has the
    // keyboard focus; the window shows nothing of it. For a change of state the user must hear
    // of, so once per change.
    void Announce(const std::string& Message);

    _GtkWidget* Handle() const { return window_; }
    _GtkWidget* clientArea() const { return fixed_; }

private:
    friend class TControl;
    void updateFocusChain();
    // Left and Top as given; a scaled window that would run off the monitor moved just enough
    // to fit on it.
    TPoint placement() const;
    static int onDelete(_GtkWidget*, void*, void* self) noexcept;
    static int onButton(_GtkWidget*, _GdkEvent* event, void* self) noexcept;
    static int onMotion(_GtkWidget*, _GdkEvent* event, void* self) noexcept;
    // Labels have no window: the form hands them the left button and the cursor of its own.
    // The label laid out first at a client point of the form, or null.
    TLabel* labelAt(int x, int y) const;
    void dispatchButton(const _GdkEvent& event);
    void dispatchMotion(const _GdkEvent& event);

    _GtkWidget* window_ = nullptr;
    _GtkWidget* fixed_ = nullptr;
    // Where Show places the window, and its size, scaled.
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    double scale_ = 1;
    bool destroyed_ = false;
    bool handCursor_ = false;
    // Where the keyboard focus follows the pointer, a click run's pointer takes the focus away
    // and back with every click; neither redraws what has the focus.
    std::unique_ptr<FrameHold> focus_;
    std::vector<std::unique_ptr<Notice>> notices_; // one per message, made when first announced
    std::vector<std::unique_ptr<TObject>> components_;
    std::vector<TControl*> controls_;
};
