// SysUtils.h: conversions between signed 32-bit integers and text, and the error kinds.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decimal text: "-" before a negative value, no leading zeros, blanks or grouping.
std::string IntToStr(int32_t value);

// The integer of text, or nothing when text is refused (see StrToInt).
std::optional<int32_t> TryStrToInt(std::string_view text);

// Leading blanks or tabs, an optional sign, an optional base prefix ("$", "x", "X", "0x", "0X"
// hexadecimal, "%" binary, "&" octal) and one or more digits of the base, nothing after them;
// at most 255 bytes. Decimal text must lie within the int32 range. Other bases give the signed
// reading of at most 32 significant bits, and "-" negates that modulo 2^32 (-$FFFFFFFF is 1).
// Throws EConvertError "\"text\" is an invalid integer" otherwise, with the whole text.
int32_t StrToInt(const std::string& text);
