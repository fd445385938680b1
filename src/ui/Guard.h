// Guard.h: the one guard that every GTK/GLib callback into our code runs inside.
#pragma once

#include <exception>

namespace guardDetail {
void enter() noexcept;
void fail(std::exception_ptr error) noexcept;
void leave() noexcept;
} // namespace guardDetail

// Runs f; an exception that escapes it is handed to TApplication::HandleException. When guards
// nest (a handler processes events and another handler fails inside), the report waits until the
// outermost guard is left, so the interrupted handler finishes its own steps first; the first such
// error is reported and later ones go to the diagnostic log.
template <class F> void runGuarded(F&& f) noexcept {
    guardDetail::enter();
    try {
        f();
    } catch (...) {
        guardDetail::fail(std::current_exception());
    }
    guardDetail::leave();
}
