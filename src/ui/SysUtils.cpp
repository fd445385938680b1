// SysUtils.cpp: integer text of the X and Y fields, read and written without locale or libc
// parsing.
#include "SysUtils.h"

#include <charconv>
#include <cstddef>

namespace {

constexpr std::size_t kMaxTextBytes = 255;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The value of c as a digit of base, or -1 when it is none.
int digitValue(char c, unsigned base) {
    unsigned digit;
    if (c >= '0' && c <= '9')
        digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
        digit = static_cast<unsigned>(c - 'a') + 10;
    else if (c >= 'A' && c <= 'F')
        digit = static_cast<unsigned>(c - 'A') + 10;
    else
        return -1;
    return digit < base ? static_cast<int>(digit) : -1;
}

// Removes a base prefix from text and returns the base it names (10 when there is none).
unsigned takeBasePrefix(std::string_view& text) {
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        return 16;
    }
    unsigned base = 10;
    if (!text.empty()) {
        switch (text.front()) {
        case '$':
        case 'x':
        case 'X':
            base = 16;
            break;
        case '%':
            base = 2;
            break;
        case '&':
            base = 8;
            break;
        default:
            return 10;
        }
        text.remove_prefix(1);
    }
    return base;
}

} // namespace

std::string IntToStr(int32_t value) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

std::optional<int32_t> TryStrToInt(std::string_view text) {
    if (text.size() > kMaxTextBytes)
        return std::nullopt;
    std::string_view rest = text;
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const unsigned base = takeBasePrefix(rest);
    if (rest.empty())
        return std::nullopt;

    // Decimal text is a signed number and must fit as one; the other bases spell a 32-bit pattern,
    // so a coordinate is never silently wrapped.
    const uint64_t limit = base != 10 ? 0xFFFF'FFFFu : negative ? 0x8000'0000u : 0x7FFF'FFFFu;
    uint64_t magnitude = 0;
    for (const char c : rest) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        // magnitude stays at most limit (< 2^32) here, so the product cannot wrap.
        magnitude = magnitude * base + static_cast<unsigned>(digit);
        if (magnitude > limit)
            return std::nullopt;
    }
    // The "-" negates modulo 2^32: -$80000000 is INT32_MIN, -$FFFFFFFF is 1.
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

int32_t StrToInt(const std::string& text) {
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EConvertError("\"" + text + "\" is an invalid integer");
}
