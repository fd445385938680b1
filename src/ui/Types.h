// Types.h: value types shared by the window layer, the input layer and the tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Root of the window layer's objects; objects are owned in one place and never copied.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// PNG images of one icon in several sizes: data and length of each.
using TIconImages = std::vector<std::pair<const unsigned char*, std::size_t>>;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle, mbExtra1, mbExtra2 };

enum TShiftStateEnum : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// A set of TShiftStateEnum held in 32 bits, bit n for the member of ordinal n.
class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftStateEnum> members) {
        for (auto m : members)
            bits_ |= uint32_t{1} << m;
    }
    static constexpr TShiftState fromBits(uint32_t bits) {
        TShiftState s;
        s.bits_ = bits;
        return s;
    }
    constexpr bool Contains(TShiftStateEnum m) const { return (bits_ >> m) & 1u; }
    friend constexpr bool operator==(TShiftState, TShiftState) = default;

private:
    uint32_t bits_ = 0;
};
