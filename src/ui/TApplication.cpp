// TApplication.cpp: start, event loop, end of process and the error report.
#include "TApplication.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <gtk/gtk.h>

#include "ErrorReport.h"
#include "Guard.h"
#include "PixbufOwner.h"
#include "ProcessSetup.h"

TApplication* Application = nullptr;

namespace {

std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace

TApplication::TApplication(int& argc, char**& argv) {
    setUpProcess(argc, argv);
    Application = this;
}

TApplication::~TApplication() {
    EndProcess();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    initialized_ = true;
}

void TApplication::SetIcon(const TIconImages& pngs) {
    withPixbufList(pngs, [&](GList* list) { gtk_window_set_default_icon_list(list); });
}

void TApplication::adoptForm(std::unique_ptr<TForm> form) {
    TForm* raw = form.get();
    forms_.push_back(std::move(form));
    if (raw->OnCreate)
        runGuarded([&] { raw->OnCreate(raw); });
    if (!mainForm_)
        mainForm_ = raw;
}

void TApplication::Run() {
    // Not when a termination came during start-up, while a report was open.
    if (mainForm_ && !terminated_)
        mainForm_->Show();
    while (!terminated_)
        g_main_context_iteration(nullptr, TRUE);
}

void TApplication::ProcessMessages() {
    // One non-blocking pass per dispatch, until a pass finds nothing to do; asking
    // g_main_context_pending first would poll every source twice for each event handled.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    // The dialog's modal loop would keep the process waiting for an answer nobody may give.
    closeErrorDialog();
    g_main_context_wakeup(nullptr);
}

void TApplication::HandleException(const std::exception_ptr& error) noexcept {
    TControl* focus = std::exchange(errorFocus_, nullptr);
    if (suppressed_)
        return;
    const std::string message = messageOf(error);
    if (reporting_) {
        logError("error while reporting an error: " + message);
        halt();
    }
    reporting_ = true;
    logError(message);
    showError(message, focus);
    reporting_ = false;
}

void TApplication::showError(const std::string& message, TControl* focus) {
    if (terminated_ || !initialized_) {
        printError(message);
        return;
    }
    const ReportAnswer answer =
        runErrorDialog(mainForm_ && mainForm_->Visible() ? mainForm_ : nullptr, message);
    // Closed by Terminate: the process ends as a termination does, once the loop is left.
    if (answer == ReportAnswer::Cancel) {
        suppressed_ = true;
        halt();
    }
    // Its window takes the focus back from the dialog, and gives it to this control.
    if (answer == ReportAnswer::Ok && focus)
        focus->SetFocus();
}

void TApplication::EndProcess() noexcept {
    if (ended_)
        return;
    ended_ = true;
    terminated_ = true;
    if (OnEndProcess)
        runGuarded([&] { OnEndProcess(); });
    std::for_each(forms_.rbegin(), forms_.rend(), [](const auto& form) { form->Destroy(); });
    forms_.clear();
    mainForm_ = nullptr;
}

void TApplication::halt() noexcept {
    EndProcess();
    std::fflush(nullptr);
    std::exit(0);
}
