// fuzz_strtoint.cpp: libFuzzer target holding TryStrToInt and StrToInt to a plain reference
// reading.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "SysUtils.h"

namespace {

// Each input's bytes become a string that is read by referenceValue and by the tool's TryStrToInt
// and StrToInt. The first disagreement prints the bytes in hex and aborts, which libFuzzer reports
// as a crash. For a refused text the message of EConvertError is compared as well; for an accepted
// one IntToStr must match std::to_string and read back to the same number. No result is carried
// from one input to the next.
__extension__ typedef unsigned __int128 Wide;

// A second reading of the rules, written differently on purpose: split the text with std::string
// searches, try the prefixes from a table, accumulate in 128 bits with a saturation flag, and apply
// the ranges in signed 64-bit arithmetic.
std::optional<int32_t> referenceValue(const std::string& text) {
    // The limit counts leading blanks too: 255 bytes are read on, 256 are refused.
    if (text.size() >= 256)
        return std::nullopt;
    // A text that is empty or all blanks stops here, so s[0] below exists. Trailing blanks stay in
    // s and fail the digit search.
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::nullopt;
    std::string s = text.substr(start);
    int64_t sign = 1;
    if (s[0] == '-' || s[0] == '+') {
        sign = s[0] == '-' ? -1 : 1;
        s.erase(0, 1);
    }
    struct Prefix {
        const char* text;
        unsigned base;
    };
    // The sign is already gone and one prefix at most is taken: "-$10" gives -16, while "$-10" and
    // "$x1" fail at their second character.
    static const Prefix kPrefixes[] = {{"0x", 16}, {"0X", 16}, {"$", 16}, {"x", 16},
                                       {"X", 16},  {"%", 2},   {"&", 8}};
    unsigned base = 10;
    for (const Prefix& p : kPrefixes) {
        if (s.compare(0, std::strlen(p.text), p.text) == 0) {
            base = p.base;
            s.erase(0, std::strlen(p.text));
            break;
        }
    }
    if (s.empty())
        return std::nullopt;
    const std::string digits = std::string("0123456789abcdef").substr(0, base);
    Wide magnitude = 0;
    bool huge = false;
    for (const char c : s) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const std::size_t digit = digits.find(lower);
        if (digit == std::string::npos)
            return std::nullopt;
        // Below 2^64, one more digit cannot overflow 128 bits. Without the flag, a 1 and 32 zeros
        // in hex would wrap to 0 and be accepted. The loop goes on after that only to look for bad
        // digits.
        if (!huge) {
            magnitude = magnitude * base + digit;
            huge = (magnitude >> 64) != 0;
        }
    }
    if (huge)
        return std::nullopt;
    const int64_t kTwo31 = int64_t{1} << 31;
    const int64_t kTwo32 = int64_t{1} << 32;
    if (base == 10) {
        // 2147483648 passes here for the sake of its negative, INT32_MIN; with a plus sign the
        // check of v refuses it.
        if (magnitude > static_cast<Wide>(kTwo31))
            return std::nullopt;
        const int64_t v = sign * static_cast<int64_t>(magnitude);
        if (v >= kTwo31)
            return std::nullopt;
        return static_cast<int32_t>(v);
    }
    if (magnitude >= static_cast<Wide>(kTwo32))
        return std::nullopt;
    int64_t v = static_cast<int64_t>(magnitude);
    // Prefixed numbers are 32-bit patterns, negated after the wrap: $FFFFFFFF is 4294967295 -
    // 4294967296 = -1, and -$FFFFFFFF is 1.
    if (v >= kTwo31)
        v -= kTwo32;
    v *= sign;
    if (v == kTwo31) // -INT32_MIN is the only result outside the range; it wraps onto itself
        v = -kTwo31;
    return static_cast<int32_t>(v);
}

std::string show(const std::optional<int32_t>& value) {
    return value ? std::to_string(*value) : std::string("refused");
}

[[noreturn]] void mismatch(const std::string& text, const char* what, const std::string& expected,
                           const std::string& got) {
    std::fprintf(stderr, "mismatch in %s for text of %zu bytes:", what, text.size());
    // Unsigned, so that byte 0xff prints as ff and is not sign-extended to ffffffff.
    for (const unsigned char c : text)
        std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n  expected: %s\n  got:      %s\n", expected.c_str(), got.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> expected = referenceValue(text);

    const std::optional<int32_t> tried = TryStrToInt(text);
    if (tried != expected)
        mismatch(text, "TryStrToInt", show(expected), show(tried));

    try {
        const int32_t value = StrToInt(text);
        if (!expected || value != *expected)
            mismatch(text, "StrToInt", show(expected), std::to_string(value));
    } catch (const EConvertError& e) {
        if (expected)
            mismatch(text, "StrToInt", show(expected), std::string("threw: ") + e.what());
        // what() ends at the text's first NUL byte, if any.
        const std::string message = "\"" + text + "\" is an invalid integer";
        if (std::strcmp(e.what(), message.c_str()) != 0)
            mismatch(text, "StrToInt message", message.c_str(), e.what());
    }

    if (expected) {
        const std::string written = IntToStr(*expected);
        if (written != std::to_string(*expected))
            mismatch(text, "IntToStr", std::to_string(*expected), written);
        if (TryStrToInt(written) != expected)
            mismatch(written, "TryStrToInt of IntToStr", show(expected),
                     show(TryStrToInt(written)));
    }
    return 0;
}
