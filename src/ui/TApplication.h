// TApplication.h: the process's GUI application: event loop, main window, end of process, and
// the decision what an escaped error does.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TForm.h"

class TApplication : public TObject {
public:
    // Initialises GTK with the process arguments; GTK ends the process when no display can be
    // opened.
    TApplication(int& argc, char**& argv);
    ~TApplication() override;

    // From here on an escaping error is reported by dialog.
    void Initialize();
    // The application icon, as PNG data of several sizes.
    void SetIcon(const TIconImages& pngs);

    // Creates a form, sets reference, runs its OnCreate; the first form becomes the main window.
    template <class T> void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        adoptForm(std::move(form));
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main window and runs the event loop until Terminate.
    void Run();
    // Dispatches what is pending now and returns without waiting.
    void ProcessMessages();
    // Ends the event loop after the pass in progress; an open error dialog closes first.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Reports an error that escaped a handler. Never throws; may end the process.
    void HandleException(const std::exception_ptr& error) noexcept;
    // The control whose value the handler in progress takes: should an error escape it, the
    // report, answered with OK, gives that control the focus with its text selected, for the
    // correction. Null for none; a report forgets it.
    void setErrorFocus(TControl* control) { errorFocus_ = control; }
    bool reporting() const { return reporting_; }

    // The steps that end the process, the same whether the loop ended or a report ends it:
    // OnEndProcess, then the forms are destroyed (their OnDestroy runs). Once only.
    void EndProcess() noexcept;
    // EndProcess, then exit with status 0.
    [[noreturn]] void halt() noexcept;
    std::function<void()> OnEndProcess;
    // Runs when an X connection of the process breaks, just before the process ends at once
    // (status 1, no EndProcess): the place to undo what must not outlive the tool. Must not
    // throw; the other connections may still work.
    std::function<void()> OnConnectionLost;
    // Runs in the event loop when the terminal asks the process to stop (Ctrl+Z, SIGTSTP). It
    // stops nothing itself: the handler calls suspendProcess() once that is safe. Without a
    // handler the process stops at once.
    std::function<void()> OnSuspendRequest;

private:
    void adoptForm(std::unique_ptr<TForm> form);
    void showError(const std::string& message, TControl* focus);

    bool initialized_ = false;
    bool terminated_ = false;
    bool reporting_ = false;
    bool suppressed_ = false;
    bool ended_ = false;
    TForm* mainForm_ = nullptr;
    TControl* errorFocus_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
};

// The process's one application object, or null.
extern TApplication* Application;
