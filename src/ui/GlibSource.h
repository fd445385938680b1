// GlibSource.h: move-only owner of a source attached to the GLib main loop.
#pragma once

struct _GSource;

// Holds one reference to a source attached to the default main context. reset() and the
// destructor destroy the source, so its callback never runs again, and drop the reference. A
// source that ended by itself (its callback returned G_SOURCE_REMOVE) is no longer pending and is
// still safe to reset; so is the source whose callback is running, from inside that callback.
class GlibSource {
public:
    GlibSource() = default;
    // Attaches a new source (as g_source_new returns it) and takes over its reference.
    static GlibSource attach(_GSource* source);
    // func(data) once ms milliseconds have passed, and every ms more while it returns
    // G_SOURCE_CONTINUE; g_timeout_add with an owner.
    static GlibSource timeout(unsigned ms, int (*func)(void*), void* data);

    GlibSource(GlibSource&& other) noexcept;
    GlibSource& operator=(GlibSource&& other) noexcept;
    GlibSource(const GlibSource&) = delete;
    GlibSource& operator=(const GlibSource&) = delete;
    ~GlibSource() { reset(); }

    void reset() noexcept;
    // Whether a source is held and has not been destroyed: its callback may still run.
    bool pending() const noexcept;
    _GSource* get() const noexcept { return source_; }

private:
    explicit GlibSource(_GSource* source) noexcept : source_(source) {}

    _GSource* source_ = nullptr;
};
