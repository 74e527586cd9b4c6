#include "platform/pdf/pdf_text.h"

#include <gtest/gtest.h>

namespace velmarq::platform {
namespace {

TEST(PdfLineText, Table) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"tab\tkept", "tab\tkept"},
        {"line\r\nends", "lineends"},
        {std::string("nul\0here", 8), "nulhere"},
        {"del\x7F", "del"},
        {"c1\xC2\x85", "c1"},                             // U+0085
        {"sep\xE2\x80\xA8par\xE2\x80\xA9", "seppar"},     // U+2028, U+2029
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},       // été
        {"cut\xC3", "cut" + fffd},                        // truncated sequence
        {"\xC0\xAF", fffd + fffd},                        // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},         // emoji, four bytes
        {"\xFF", fffd},
        // Non-characters, which cairo refuses a whole line for.
        {"a\xEF\xBF\xBF"
         "b\xEF\xBF\xBE",
         "a" + fffd + "b" + fffd},                                 // U+FFFF, U+FFFE
        {"\xEF\xB7\x90\xEF\xB7\xAF", fffd + fffd},                 // U+FDD0, U+FDEF
        {"\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF", fffd + fffd},         // U+1FFFE, U+10FFFF
        {"\xEF\xB7\x8F\xEF\xB7\xB0", "\xEF\xB7\x8F\xEF\xB7\xB0"},  // U+FDCF, U+FDF0 kept
        {"\xF0\x9F\xBF\xBD", "\xF0\x9F\xBF\xBD"},                  // U+1FFFD kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfLineText(c.in), c.out) << c.in;
}

TEST(PdfLineText, BoundedAtACharacter) {
    std::string huge;
    while (huge.size() <= kMaxPdfTextBytes)
        huge += "\xE6\xBC\xA2";
    const auto cut = PdfLineText(huge);
    EXPECT_LE(cut.size(), kMaxPdfTextBytes);
    EXPECT_EQ(cut.size() % 3, 0u);
}

}  // namespace
}  // namespace velmarq::platform
