// The bounded parser of stored multi-valued strings: strings whose span leaves the value, or
// starts inside the offset table, are left out; the rest are kept.
#include <gtest/gtest.h>

#include "engine/core/multi_value_strings.h"

namespace velmarq::engine {
namespace {

// Lays out a stored value: the header words little-endian, then the text. The first word is the
// count and the others are offsets from the start of the value, so with two strings the header
// takes 12 bytes and offset 12 is the first text byte.
std::vector<std::uint8_t> value(std::vector<std::uint32_t> header, const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : header)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Each string is shown with its index in the offset table, so a string left out leaves a visible
// gap instead of renumbering the rest.
std::vector<std::string> parsed(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> out;
    for (const MultiValueString& s : ParseMultiValueStrings(bytes))
        out.push_back(std::to_string(s.index) + ":" +
                      std::string(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size()));
    return out;
}

TEST(MultiValueStrings, Table) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> expected;
    };
    // A string ends where the next offset points, the last one at the end of the value. For
    // offsets 16, 18, 17 over 20 bytes, string 0 is 16 to 18, string 1 would end before it starts
    // and is dropped, and string 2 is 17 to 20. An offset of 400 drops two strings: the one it
    // ends and the one it starts.
    const Case cases[] = {
        {"two strings", value({2, 12, 15}, "RedBlue"), {"0:Red", "1:Blue"}},
        {"one string", value({1, 8}, "Work"), {"0:Work"}},
        {"empty string kept", value({2, 12, 12}, "Blue"), {"0:", "1:Blue"}},
        {"empty value", {}, {}},
        {"count only", value({0}, ""), {}},
        {"table longer than the value", value({3, 12, 13}, ""), {}},
        {"huge count", value({0xFFFFFFFF, 8}, "abcd"), {}},
        {"offset inside the table", value({2, 4, 12}, "Blue"), {"1:Blue"}},
        {"offset past the end", value({2, 12, 400}, "Blue"), {}},
        {"only offset past the end", value({1, 30}, "Blue"), {}},
        {"offsets going back", value({3, 16, 18, 17}, "abcd"), {"0:ab", "2:bcd"}},
        {"offset at the end", value({2, 12, 16}, "Blue"), {"0:Blue", "1:"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.bytes), c.expected) << c.name;
}

}  // namespace
}  // namespace velmarq::engine
