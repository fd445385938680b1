// FullClientTable.cpp: filling the server's client table with connections of our own.
#include "FullClientTable.h"

namespace twtest {

namespace {

constexpr std::size_t kMost = 4096;

} // namespace

FullClientTable::FullClientTable(const std::string& display) : display_(display) {
    // A connection can also fail while places are still free, so the table counts as full only
    // after a few failures in a row. Xlib says each on stderr.
    for (int refusedInARow = 0; refusedInARow < 3 && connections_.size() < kMost;) {
        if (takePlace())
            refusedInARow = 0;
        else
            ++refusedInARow;
    }
}

FullClientTable::~FullClientTable() {
    for (Display* d : connections_)
        XCloseDisplay(d);
}

void FullClientTable::topUp() {
    while (connections_.size() < kMost && takePlace()) {
    }
}

bool FullClientTable::takePlace() {
    Display* d = XOpenDisplay(display_.c_str());
    if (d)
        connections_.push_back(d);
    return d != nullptr;
}

} // namespace twtest
