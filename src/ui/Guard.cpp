// Guard.cpp: the error guard's nesting and the hand-over to the error report.
#include "Guard.h"

#include <cstdio>
#include <exception>

#include "TApplication.h"

namespace {
// Guards entered and not yet left, and the first error that escaped one of them, kept until
// leave() brings the count back to 0. Neither is locked, so all guards must run on one thread.
int depth = 0;
std::exception_ptr pending;

void logDeferred(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tapwright: further error while handling another: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tapwright: further unknown error while handling another\n");
    }
}
} // namespace

namespace guardDetail {

void enter() noexcept {
    ++depth;
}

void fail(std::exception_ptr error) noexcept {
    if (pending)
        logDeferred(error);
    else
        pending = std::move(error);
}

void leave() noexcept {
    if (--depth > 0 || !pending)
        return;
    std::exception_ptr error = std::move(pending);
    // The depth is already 0, so a guard that runs inside HandleException gets this far too; were
    // the error still pending, it would be reported twice.
    pending = nullptr;
    if (Application) {
        Application->HandleException(error);
        return;
    }
    logDeferred(error);
}

} // namespace guardDetail
