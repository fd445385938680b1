// PixbufOwner.h: owner of one reference to a GdkPixbuf. Include only from GTK code.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

class PixbufOwner {
public:
    PixbufOwner() = default;
    explicit PixbufOwner(GdkPixbuf* pixbuf) : pixbuf_(pixbuf) {}
    PixbufOwner(PixbufOwner&& other) noexcept : pixbuf_(std::exchange(other.pixbuf_, nullptr)) {}
    PixbufOwner& operator=(PixbufOwner&& other) noexcept {
        std::swap(pixbuf_, other.pixbuf_);
        return *this;
    }
    PixbufOwner(const PixbufOwner&) = delete;
    PixbufOwner& operator=(const PixbufOwner&) = delete;
    ~PixbufOwner() {
        if (pixbuf_)
            g_object_unref(pixbuf_);
    }

    // Decodes PNG data; empty when the data is no image.
    static PixbufOwner fromPng(const unsigned char* data, std::size_t size) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
        if (!loader)
            return {};
        GdkPixbuf* pixbuf = nullptr;
        if (gdk_pixbuf_loader_write(loader, data, size, nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr)) {
            pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
            if (pixbuf)
                g_object_ref(pixbuf);
        } else {
            gdk_pixbuf_loader_close(loader, nullptr);
        }
        g_object_unref(loader);
        return PixbufOwner(pixbuf);
    }

    GdkPixbuf* get() const { return pixbuf_; }
    explicit operator bool() const { return pixbuf_ != nullptr; }

private:
    GdkPixbuf* pixbuf_ = nullptr;
};

// Decodes each PNG and hands GTK's list of the pixbufs to use(); they live for that call.
template <class Use>
void withPixbufList(const std::vector<std::pair<const unsigned char*, std::size_t>>& pngs,
                    Use use) {
    std::vector<PixbufOwner> pixbufs;
    GList* list = nullptr;
    for (const auto& [data, size] : pngs) {
        pixbufs.push_back(PixbufOwner::fromPng(data, size));
        if (pixbufs.back())
            list = g_list_append(list, pixbufs.back().get());
    }
    use(list);
    g_list_free(list);
}
