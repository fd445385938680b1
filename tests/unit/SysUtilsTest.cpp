// SysUtilsTest.cpp: reading the X and Y texts as integers, and writing integers as text.
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct Accepted {
    std::string text;
    int32_t value;
};

struct Refused {
    std::string text;
};

// Print the text escaped, so failing cases with blanks, tabs or NUL bytes can be told apart.
void PrintTo(const Accepted& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}
void PrintTo(const Refused& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

// head, then count times fill, then tail: the long texts of the tables.
std::string spell(const char* head, std::size_t count, char fill, const char* tail = "") {
    std::string text = head;
    text.append(count, fill);
    text += tail;
    return text;
}

std::vector<Accepted> acceptedTexts() {
    return {
        // Decimal, blanks and signs.
        {"250", 250},
        {"  250", 250},
        {"\t250", 250},
        {" \t \t250", 250},
        {"+250", 250},
        {"-5", -5},
        {"0", 0},
        {"-0", 0},
        {"0012", 12},
        {"2147483647", kMax},
        {"+2147483647", kMax},
        {"-2147483647", -kMax},
        {"-2147483648", kMin},
        {"00000000000000000002147483647", kMax},
        {"-00000000000000000002147483648", kMin},
        // Every prefix, mixed-case digits.
        {"$FA", 250},
        {"$fA", 250},
        {"x00fa", 250},
        {"XfA", 250},
        {"0xFA", 250},
        {"0Xfa", 250},
        {"0x0", 0},
        {"%101", 5},
        {"&17", 15},
        {"&144", 100},
        // Signs before prefixes.
        {"-$10", -16},
        {"+$10", 16},
        {"-x10", -16},
        {"-0x10", -16},
        {"-%10", -2},
        {"-&10", -8},
        {" \t-0X7f", -127},
        // 32 significant bits read as signed, "-" negating modulo 2^32.
        {"$7FFFFFFF", kMax},
        {"$80000000", kMin},
        {"$FFFFFFFF", -1},
        {"$00000000000ffffffff", -1},
        {"-$1", -1},
        {"-$80000000", kMin},
        {"-$FFFFFFFF", 1},
        {spell("%", 32, '1'), -1},
        {spell("%1", 31, '0'), kMin},
        {spell("%", 40, '0', "1"), 1},
        {"&37777777777", -1},
        {"&20000000000", kMin},
        {"&0037777777777", -1},
        // Exactly 255 bytes.
        {spell("", 254, ' ', "7"), 7},
        {spell("", 254, '0', "9"), 9},
        {spell("", 251, '\t', "-$80"), -128},
    };
}

std::vector<Refused> refusedTexts() {
    return {
        // Nothing, or blanks only.
        {""},
        {"   "},
        {"\t"},
        // Anything after the digits, a blank included.
        {"250 "},
        {"250\t"},
        {" 12 "},
        {"1e3"},
        {"2.5"},
        {"12px"},
        {"1,000"},
        {"0x1G"},
        // A sign or a prefix without digits.
        {"-"},
        {"+"},
        {"$"},
        {"x"},
        {"X"},
        {"0x"},
        {"0X"},
        {"%"},
        {"&"},
        {"-$"},
        {"+0x"},
        {"  -x"},
        // Digits outside the base, and things that are not prefixes here.
        {"&8"},
        {"%2"},
        {"$G"},
        {"abc"},
        {"0b101"},
        {"0o17"},
        {"#FA"},
        // Signs and prefixes in the wrong order, doubled, or with something in between.
        {"--5"},
        {"+-5"},
        {"- 5"},
        {"$-5"},
        {"$+5"},
        {"$$5"},
        {"x0x5"},
        {"0x$5"},
        {"$ 5"},
        // Blanks other than space and tab; non-ASCII look-alikes.
        {"\n12"},
        {"\r12"},
        {"\v12"},
        {"\f12"},
        {"\u00A012"},     // no-break space, then 12
        {"\u22125"},      // minus sign, then 5
        {"\uFF11\uFF12"}, // full-width 12
        // A NUL byte anywhere: the whole text counts, not a C string prefix of it.
        {"12\0"s},
        {"\0"
         "12"s},
        {"1\0"
         "2"s},
        {"\0"s},
        // Decimal outside int32, down to beyond 64 bits.
        {"2147483648"},
        {"+2147483648"},
        {"-2147483649"},
        {"4294967295"},
        {"4294967396"},
        {"9223372036854775807"},
        {"99999999999999999999999999"},
        {"-99999999999999999999999999"},
        {"18446744073709551621"}, // 2^64 + 5: a 64-bit accumulator would wrap to 5
        // Other bases with 33 significant bits or more.
        {"$100000000"},
        {"-$100000000"},
        {"0x000100000000"},
        {"$FFFFFFFFF"},
        {"$FFFFFFFFFFFFFFFF"},
        {"$10000000000000005"},
        {spell("%1", 32, '0')},
        {"&40000000000"},
        {"-&40000000000"},
        // 256 bytes, otherwise valid.
        {spell("", 255, ' ', "7")},
        {spell("", 255, '0', "9")},
        {spell("", 256, '1')},
    };
}

class AcceptedText : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedText, GivesItsValue) {
    const auto& [text, value] = GetParam();
    EXPECT_EQ(TryStrToInt(text), value);
    EXPECT_EQ(StrToInt(text), value);
}

INSTANTIATE_TEST_SUITE_P(Forms, AcceptedText, testing::ValuesIn(acceptedTexts()));

// The message StrToInt throws for text, or a note that it accepted the text.
std::string refusal(const std::string& text) {
    try {
        return "accepted as " + std::to_string(StrToInt(text));
    } catch (const EConvertError& e) {
        return e.what();
    }
}

class RefusedText : public testing::TestWithParam<Refused> {};

TEST_P(RefusedText, IsAnInvalidIntegerNamingTheWholeText) {
    const std::string& text = GetParam().text;
    EXPECT_EQ(TryStrToInt(text), std::nullopt);
    // what() is a C string, so for a text with a NUL byte it ends there.
    EXPECT_EQ(refusal(text), ("\"" + text + "\" is an invalid integer").c_str());
}

INSTANTIATE_TEST_SUITE_P(Forms, RefusedText, testing::ValuesIn(refusedTexts()));

TEST(RefusedTextMessage, QuotesTheFieldAsItIs) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "\"abc\" is an invalid integer"},
        {"   ", "\"   \" is an invalid integer"},
        {"\t 12 ", "\"\t 12 \" is an invalid integer"},
        {"%s%n", "\"%s%n\" is an invalid integer"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(refusal(text), message);
}

TEST(IntToStr, WritesPlainDecimal) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {250, "250"},
        {-5, "-5"},
        {1000000000, "1000000000"},
        {kMax, "2147483647"},
        {kMin, "-2147483648"},
        {kMin + 1, "-2147483647"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(IntToStr(value), text) << value;
}

TEST(IntToStr, ReadsBackAsTheSameValue) {
    // A stride across the whole range, plus both ends, where sign and magnitude handling differ.
    for (int64_t v = kMin; v <= kMax; v += 9'999'991) {
        const auto value = static_cast<int32_t>(v);
        ASSERT_EQ(StrToInt(IntToStr(value)), value);
    }
    for (const int32_t value : {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax})
        EXPECT_EQ(StrToInt(IntToStr(value)), value);
}

} // namespace
