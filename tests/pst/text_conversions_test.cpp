// FILETIME to seconds, narrowing of UTF-16 names, UTF-16LE to UTF-8 and the UTF-16 test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pst/text/filetime.h"
#include "pst/text/utf16.h"

namespace velmarq::pst {
namespace {

constexpr std::uint64_t kEpoch = 116'444'736'000'000'000ull;
constexpr std::uint64_t kAllOnes = 0xFFFF'FFFF'FFFF'FFFFull;
constexpr std::uint64_t kTwo63 = 0x8000'0000'0000'0000ull;

TEST(FileTimeToUnixTime, Table) {
    struct Case {
        const char* what;
        std::uint64_t fileTime;
        std::int64_t seconds;
    };
    const Case cases[] = {
        {"1970-01-01", kEpoch, 0},
        {"one second later", kEpoch + 10'000'000, 1},
        {"one tick before 1970 rounds down", kEpoch - 1, -1},
        {"one tick after 1970 rounds down", kEpoch + 1, 0},
        {"one second and one tick before 1970", kEpoch - 10'000'001, -2},
        {"0 is 1601-01-01", 0, -11'644'473'600},
        {"all ones wraps to one tick before 1601", kAllOnes, -11'644'473'601},
        {"the largest positive difference", kEpoch + (kTwo63 - 1), 922'337'203'685},
        {"the first difference that wraps", kEpoch + kTwo63, -922'337'203'686},
        {"2009-02-13 23:31:30", kEpoch + 1'234'567'890ull * 10'000'000, 1'234'567'890},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileTimeToUnixTime(c.fileTime), c.seconds) << c.what;
}

TEST(FileTimeToUnixTime, StoredBytes) {
    std::vector<std::uint8_t> stored(8);
    const std::uint64_t value = kEpoch + 10'000'000;
    for (int i = 0; i < 8; ++i)
        stored[i] = static_cast<std::uint8_t>(value >> (8 * i));
    EXPECT_EQ(FileTimeToUnixTime(std::span<const std::uint8_t>(stored)), 1);
    stored.push_back(0xAA);  // bytes after the eighth are not read
    EXPECT_EQ(FileTimeToUnixTime(std::span<const std::uint8_t>(stored)), 1);
    stored.resize(7);
    EXPECT_EQ(FileTimeToUnixTime(std::span<const std::uint8_t>(stored)), std::nullopt);
}

TEST(NarrowUtf16, Table) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string narrowed;
    };
    const Case cases[] = {
        {"stops at a unit with a zero low byte",
         {0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43, 0x00},
         "AB"},
        {"high byte ignored", {0x41, 0x01}, "A"},
        {"count 0", {}, ""},
        {"odd last byte not read", {0x41, 0x00, 0x42}, "A"},
        {"a zero low byte ends it even with a high byte",
         {0x41, 0x00, 0x00, 0x01, 0x43, 0x00},
         "A"},
        {"Latin-1 survives", {0xE9, 0x00, 0x74, 0x00, 0xE9, 0x00}, "\xE9t\xE9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NarrowUtf16(c.bytes), c.narrowed) << c.what;
}

std::vector<std::uint8_t> utf16Units(std::initializer_list<std::uint16_t> units) {
    std::vector<std::uint8_t> out;
    for (const std::uint16_t u : units) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

TEST(Utf16LeToUtf8, Table) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", {}, ""},
        {"ASCII", utf16Units({'A', 'b', '1'}), "Ab1"},
        {"two-byte forms", utf16Units({0x00FA, 0x00E9}), "\xC3\xBA\xC3\xA9"},
        {"three-byte forms", utf16Units({0x65E5, 0x672C}), "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"a surrogate pair", utf16Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        {"the last code point", utf16Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
        {"a lone high surrogate", utf16Units({'a', 0xD83D, 'b'}),
         "a\xEF\xBF\xBD"
         "b"},
        {"a lone low surrogate", utf16Units({'a', 0xDE00, 'b'}),
         "a\xEF\xBF\xBD"
         "b"},
        {"a high surrogate at the end", utf16Units({'a', 0xD800}), "a\xEF\xBF\xBD"},
        {"two high surrogates, then a low", utf16Units({0xD800, 0xD800, 0xDC00}),
         "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {"U+0000 kept", utf16Units({'a', 0, 'b'}), std::string("a\0b", 3)},
        {"a byte-order mark kept", utf16Units({0xFEFF, 'x'}), "\xEF\xBB\xBFx"},
        {"odd last byte not read", {0x41, 0x00, 0x42}, "A"},
        {"ASCII runs around other forms",
         utf16Units({'a', 'b', 'c', 'd', 'e', 0x00E9, 'f', 'g', 'h', 0xD83D, 0xDE00, 'i', 'j', 'k',
                     'l', 'm', 'n', 'o'}),
         "abcde\xC3\xA9"
         "fgh\xF0\x9F\x98\x80ijklmno"},
        {"a lone surrogate closing four units",
         utf16Units({'a', 'b', 'c', 0xD800, 'd', 'e', 'f', 'g'}),
         "abc\xEF\xBF\xBD"
         "defg"},
        {"a pair across four units",
         utf16Units({'a', 'b', 'c', 0xD83D, 0xDE00, 'd', 'e', 'f', 'g'}),
         "abc\xF0\x9F\x98\x80"
         "defg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf16LeToUtf8(c.bytes), c.utf8) << c.what;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(LooksLikeUtf16Le, Table) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool utf16;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"one byte", {0x41}, false},
        {"odd count", bytesOf("abc"), false},
        {"byte-order mark", utf16Units({0xFEFF, 0x65E5}), true},
        {"reversed byte-order mark", {0xFE, 0xFF, 0x00, 0x41}, false},
        {"only zero units", {0, 0, 0, 0}, false},
        {"ASCII in UTF-16", utf16Units({'H', 'e', 'l', 'l', 'o'}), true},
        {"ASCII in UTF-16 with a terminator", utf16Units({'H', 'i', 0}), true},
        // The same bytes as "A" and its terminator: either reading gives "A".
        {"one ASCII character in UTF-16", utf16Units({'A'}), false},
        {"Portuguese name in UTF-16", utf16Units({'A', 'n', 'd', 'r', 'e', 0x00FA, 'c', 'e'}),
         true},
        {"Cyrillic in UTF-16", utf16Units({0x041F, 0x0440, 0x0438}), true},
        {"Greek in UTF-16", utf16Units({0x0393, 0x03B5}), true},
        {"a U+FFFF unit", utf16Units({'a', 0xFFFF}), false},
        {"8-bit text", bytesOf("Hello World!"), false},
        {"8-bit text with its terminator", bytesOf(std::string("ABC\0", 4)), false},
        {"8-bit text with two terminators", bytesOf(std::string("AB\0\0", 4)), false},
        {"8-bit text from code page 1252",
         bytesOf("Andre\xFA"
                 "ce"),
         false},
        {"8-bit text from code page 1251", bytesOf("\xCF\xF0\xE8\xE2\xE5\xF2"), false},
        {"Shift-JIS text", bytesOf("\x93\xFA\x96\x7B"), false},
        {"8-bit text with a NUL inside", bytesOf(std::string("ab\0cd\0", 6)), true},
        {"8-bit text with tab and line breaks",
         bytesOf("a\tb\r\nc\x1B"
                 "d"),
         false},
        // The rule's known limit: UTF-16 text with no ASCII character and no byte below 0x20.
        {"CJK in UTF-16 without ASCII", utf16Units({0x5C71, 0x7530, 0x592A, 0x90CE}), false},
        {"CJK in UTF-16 with a blank", utf16Units({0x5C71, 0x7530, ' ', 0x592A}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looksLikeUtf16Le(c.bytes), c.utf16) << c.what;
}

}  // namespace
}  // namespace velmarq::pst
