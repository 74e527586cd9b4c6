/*
 * Checks how names are cleaned before use as mailbox names and which paths count as lying inside a
 * folder. Both rule sets are tables whose failures print the input, and a separate test covers the
 * length limit, which counts bytes but must not split a character.
 */
#include "platform/mailbox_names.h"

#include <gtest/gtest.h>

namespace velmarq::platform {
namespace {

TEST(SanitizeMailboxName, Table) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Inbox", "Inbox"},
        {"Re: a/b\\c", "Re: abc"},
        {std::string("nul\0byte", 8), "nulbyte"},
        {"tab\there\r\n", "tabhere"},
        {"", "_"},
        {".", "_"},
        {"..", "_"},
        {"...hidden", "hidden"},
        {"trailing. . ", "trailing"},
        {"/..", "_"},
        {"../../etc/passwd", "etcpasswd"},
        {"Condomínio da imaginação", "Condomínio da imaginação"},
        {"\x7F", "_"},
        // Direction controls would show "invoice<U+202E>fdp.exe" as "invoiceexe.pdf".
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},
        {"a\u202Ab\u202Bc\u202Cd\u202De", "abcde"},
        {"a\u2066b\u2067c\u2068d\u2069e", "abcde"},
        {"a\u200Eb\u200Fc\u061Cd", "abcd"},
        {"\u202E", "_"},
        {"\u202E.hidden", "hidden"},
        {"x\u202E.", "x"},
        // Non-characters.
        {"a\xEF\xBF\xBF"
         "b\xEF\xBF\xBE"
         "c",
         "abc"},  // U+FFFF, U+FFFE
        {"a\xEF\xB7\x90"
         "b\xEF\xB7\xAF"
         "c",
         "abc"},  // U+FDD0, U+FDEF
        {"a\xF0\x9F\xBF\xBE"
         "b\xF4\x8F\xBF\xBF",
         "ab"},  // U+1FFFE, U+10FFFF
        // Their neighbours stay, as do invalid bytes.
        {"\u200D\u202F\u2065\u206A\uFDCF\uFDF0\uFFFD",
         "\u200D\u202F\u2065\u206A\uFDCF\uFDF0\uFFFD"},
        {"bad\xFF\xE2\x80", "bad\xFF\xE2\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeMailboxName(c.in), c.out) << c.in;
}

TEST(SanitizeMailboxName, CutsAtACharacterBoundary) {
    std::string name(199, 'a');
    name += "é";  // two bytes: 199 + 2 > 200
    EXPECT_EQ(SanitizeMailboxName(name), std::string(199, 'a'));
    const std::string japanese = "日本語";  // three bytes each
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += japanese;
    const auto cut = SanitizeMailboxName(many);
    EXPECT_LE(cut.size(), kMaxNameBytes);
    // Each character here takes three bytes, so a remainder would mean a split one. Under a limit
    // of 200 the longest whole cut is 198 bytes, 66 characters.
    EXPECT_EQ(cut.size() % 3, 0u);
    EXPECT_EQ(cut, many.substr(0, cut.size()));
}

TEST(IsInsideFolder, Table) {
    struct Case {
        const char* folder;
        const char* path;
        bool inside;
    };
    // The folder itself is not inside, "/outside" merely shares its first letters, and ".." is
    // resolved before the comparison.
    const Case cases[] = {
        {"/out", "/out/a.msg", true},
        {"/out", "/out/sub/../a.msg", true},
        {"/out", "/out/../etc/passwd", false},
        {"/out", "/out", false},
        {"/out", "/outside/a.msg", false},
        {"/out/", "/out/x/y", true},
        {"/out", "/etc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInsideFolder(c.folder, c.path), c.inside) << c.path;
}

}  // namespace
}  // namespace velmarq::platform
