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
