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
    EXPECT_EQ(cut.size() % 3, 0u);
    EXPECT_EQ(cut, many.substr(0, cut.size()));
}

TEST(IsInsideFolder, Table) {
    struct Case {
        const char* folder;
        const char* path;
        bool inside;
    };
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
