// Guard.h: the one guard that every GTK/GLib callback into our code runs inside.
#pragma once

#include <exception>

namespace guard_detail {
void enter() noexcept;
void fail(std::exception_ptr error) noexcept;
void leave() noexcept;
} // namespace guard_detail

// Runs f; an exception that escapes it is handed to TApplication::HandleException. When guards
// nest (a handler processes events and another handler fails inside), the report waits until the
// outermost guard is left, so the interrupted handler finishes its own steps first; the first such
// error is reported and later ones go to the diagnostic log.
template <class F> void runGuarded(F&& f) noexcept {
    guard_detail::enter();
    try {
        f();
    } catch (...) {
        guard_detail::fail(std::current_exception());
    }
    guard_detail::leave();
}
