// FullClientTable.h: an X server that refuses new connections, as one whose client table is full.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace twtest {

// Connections that take every free place in the server's client table, until destroyed.
class FullClientTable {
public:
    explicit FullClientTable(const std::string& display);
    FullClientTable(const FullClientTable&) = delete;
    FullClientTable& operator=(const FullClientTable&) = delete;
    ~FullClientTable();
    std::size_t size() const { return connections_.size(); }

    // A place that one of the tool's own short connections held while the table filled is free
    // again once it closes; taking it keeps the table full.
    void topUp();

private:
    bool takePlace();

    std::string display_;
    std::vector<Display*> connections_;
};

} // namespace twtest
