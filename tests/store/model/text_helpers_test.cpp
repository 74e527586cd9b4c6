#include <gtest/gtest.h>

#include "store/model/mime_types.h"
#include "store/model/subject.h"
#include "store/model/utf.h"

namespace velmarq::store {
namespace {

struct SubjectCase {
    const char* subject;
    const char* prefix;
    const char* normalized;
};

TEST(Subject, SplitsPrefixOfOneToThreeLettersColonAndBlank) {
    const SubjectCase cases[] = {
        {"RE: Lunch", "RE: ", "Lunch"},
        {"Fwd: Lunch", "Fwd: ", "Lunch"},
        {"AW:   Lunch", "AW: ", "Lunch"},
        {"\xE5\x9B\x9E\xE5\xA4\x8D: x", "\xE5\x9B\x9E\xE5\xA4\x8D: ", "x"},  // two CJK letters
        {"RE: ", "RE: ", ""},
        {"Antw: Lunch", "", "Antw: Lunch"},  // four letters
        {"RE:Lunch", "", "RE:Lunch"},        // no blank after the colon
        {"12: Lunch", "", "12: Lunch"},      // digits
        {"R E: Lunch", "", "R E: Lunch"},    // a blank inside
        {"R-E: x", "", "R-E: x"},            // punctuation
        {": x", "", ": x"},
        {"", "", ""},
        {"Lunch at noon: fine", "", "Lunch at noon: fine"},
    };
    for (const auto& c : cases) {
        const auto parts = splitSubject(c.subject);
        EXPECT_EQ(parts.prefix, c.prefix) << c.subject;
        EXPECT_EQ(parts.normalized, c.normalized) << c.subject;
    }
}

TEST(Utf, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(utf::sanitize("a\xC3\xA9"), "a\xC3\xA9");
    EXPECT_EQ(utf::sanitize("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
    const std::pair<std::string, const char*> malformed[] = {
        {"\xC3", "truncated"},
        {"\xC0\xAF", "overlong"},
        {"\xED\xA0\x80", "surrogate"},
        {"\xF4\x90\x80\x80", "above U+10FFFF"},
        {"\x80", "continuation byte alone"},
    };
    for (const auto& [bytes, what] : malformed) {
        const std::string clean = utf::sanitize(bytes);
        EXPECT_EQ(clean.substr(0, 3), "\xEF\xBF\xBD") << what;
    }
    std::vector<std::uint8_t> utf16;
    utf::appendUtf16Le(utf16, "A\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16, (std::vector<std::uint8_t>{0x41, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(utf::asciiUpper("smtp:\xC3\xA9x"), "SMTP:\xC3\xA9X");
    EXPECT_TRUE(utf::equalsIgnoreAsciiCase("Deleted Items", "DELETED items"));
    EXPECT_FALSE(utf::equalsIgnoreAsciiCase("\xC3\xA9", "\xC3\x89"));
}

TEST(MimeTypes, GuessesByExtension) {
    EXPECT_EQ(mimeTypeForFileName("report.PDF"), "application/pdf");
    EXPECT_EQ(mimeTypeForFileName("ContactPicture.jpg"), "image/jpeg");
    EXPECT_EQ(mimeTypeForFileName("a.b.txt"), "text/plain");
    EXPECT_EQ(mimeTypeForFileName("noextension"), "application/octet-stream");
    EXPECT_EQ(mimeTypeForFileName("x.unknownext"), "application/octet-stream");
    EXPECT_EQ(mimeTypeForFileName("trailingdot."), "application/octet-stream");
}

}  // namespace
}  // namespace velmarq::store
