// 8-bit text of Windows code pages to UTF-8 and back over iconv, and the choice of an item's
// code page.
#include "pst/text/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace velmarq::pst {
namespace {

const std::string kName =
    "Sr. Guilherme Andre\xC3\xBA"
    "ce Monteiro";  // UTF-8
const std::string kName1252 =
    "Sr. Guilherme Andre\xFA"
    "ce Monteiro";

// What a code page cannot read becomes U+FFFD, and the text after it is still converted.
TEST(CodePageConverter, ToUtf8) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::uint32_t codePage;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"1252 e acute", 1252, "caf\xE9", "caf\xC3\xA9"},
        {"1252 euro sign", 1252, "\x80", "\xE2\x82\xAC"},
        {"1252 name", 1252, kName1252, kName},
        {"1250 Polish", 1250, "\xBF\xF3\xB3\xE6", "\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"},
        {"1251 Cyrillic", 1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"1253 Greek", 1253, "\xC3\xE5", "\xCE\x93\xCE\xB5"},
        {"932 Shift-JIS", 932, "\x93\xFA\x96\x7B\x8C\xEA", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"932 halfwidth katakana", 932, "\xB1", "\xEF\xBD\xB1"},
        {"936 GBK", 936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"949 Korean", 949, "\xC7\xD1\xB1\xDB", "\xED\x95\x9C\xEA\xB8\x80"},
        {"950 Big5", 950, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"874 Thai", 874, "\xA1", "\xE0\xB8\x81"},
        {"65001 passes UTF-8 through", 65001, kName, kName},
        {"20127 ASCII", 20127, "plain", "plain"},
        {"unknown code page read as 1252", 4242, "caf\xE9", "caf\xC3\xA9"},
        {"code page 0 read as the default", 0, "caf\xE9", "caf\xC3\xA9"},
        {"UTF-16 is not an 8-bit code page", 1200, "caf\xE9", "caf\xC3\xA9"},
        {"empty", 1252, "", ""},
        {"a byte 1252 leaves undefined", 1252,
         "a\x81"
         "b",
         "a" + r + "b"},
        {"invalid UTF-8 in 65001", 65001,
         "a\xFF"
         "b\xC3",
         "a" + r + "b" + r},
        {"an overlong UTF-8 form", 65001,
         "\xC0\xAF"
         "x",
         r + r + "x"},
        {"a high byte in ASCII", 20127,
         "a\xE9"
         "b",
         "a" + r + "b"},
        {"a Shift-JIS lead byte at the end", 932, "\x93\xFA\x93", "\xE6\x97\xA5" + r},
        {"a Shift-JIS lead byte before a blank", 932, "\x93 ab", r + " ab"},
        {"a run of invalid bytes", 1252, "\x81\x8D\x8F\x90\x9D!", r + r + r + r + r + "!"},
    };
    const CodePageConverter converter;
    for (const auto& c : cases)
        EXPECT_EQ(converter.toUtf8(c.bytes, c.codePage), c.utf8) << c.what;
}

TEST(CodePageConverter, FromUtf8) {
    struct Case {
        const char* what;
        std::uint32_t codePage;
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"1252 name", 1252, kName, kName1252},
        {"932", 932, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},
        {"a character 1252 lacks becomes one question mark", 1252,
         "a\xE6\x97\xA5"
         "b",
         "a?b"},
        {"invalid UTF-8 becomes a question mark", 1252,
         "a\xFF"
         "b",
         "a?b"},
        {"unknown code page written as 1252", 4242, "caf\xC3\xA9", "caf\xE9"},
    };
    const CodePageConverter converter;
    for (const auto& c : cases)
        EXPECT_EQ(converter.fromUtf8(c.utf8, c.codePage), c.bytes) << c.what;
}

TEST(CodePageConverter, NameRoundTripsThrough1252) {
    const CodePageConverter converter;
    const std::string bytes = converter.fromUtf8(kName, 1252);
    EXPECT_EQ(bytes, kName1252);
    EXPECT_EQ(converter.toUtf8(bytes, 1252), kName);
}

TEST(CodePageConverter, DefaultCodePage) {
    EXPECT_EQ(CodePageConverter().defaultCodePage(), 1252u);
    const CodePageConverter cyrillic(1251);
    EXPECT_EQ(cyrillic.defaultCodePage(), 1251u);
    EXPECT_EQ(cyrillic.toUtf8("\xCF", 4242), "\xD0\x9F") << "unknown code page: the default";
    EXPECT_EQ(CodePageConverter(4242).defaultCodePage(), 1252u) << "an unusable default";
    EXPECT_EQ(CodePageConverter(1200).defaultCodePage(), 1252u);
}

// Every code page the table names opens with this C library.
TEST(CodePageConverter, EveryListedCodePageConverts) {
    const CodePageConverter converter;
    for (std::uint32_t cp = 1; cp <= 65535; ++cp) {
        if (!iconvNameOfCodePage(cp))
            continue;
        const std::string ascii = "Plain ASCII 123";
        EXPECT_EQ(converter.toUtf8(ascii, cp), ascii) << cp;
        // Through the code page and back: ISO-2022-KR starts with its designator.
        EXPECT_EQ(converter.toUtf8(converter.fromUtf8(ascii, cp), cp), ascii) << cp;
    }
    for (const std::uint32_t cp : {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u,
                                   1255u, 1256u, 1257u, 1258u, 20127u, 65001u})
        EXPECT_TRUE(iconvNameOfCodePage(cp)) << cp;
    for (const std::uint32_t cp : {0u, 1200u, 1201u, 12000u, 4242u})
        EXPECT_FALSE(iconvNameOfCodePage(cp)) << cp;
}

// One converter used by several threads at once gives each the same text.
TEST(CodePageConverter, SharedAcrossThreads) {
    const CodePageConverter converter;
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (converter.toUtf8(kName1252, 1252) != kName)
                    ++mismatches[t];
                if (converter.toUtf8("\x93\xFA\x96\x7B", 932) != "\xE6\x97\xA5\xE6\x9C\xAC")
                    ++mismatches[t];
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (const int m : mismatches)
        EXPECT_EQ(m, 0);
}

TEST(ChooseItemCodePage, Table) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> messageCodePage;
        std::optional<std::uint32_t> internetCodePage;
        std::uint32_t chosen;
    };
    const Case cases[] = {
        {"neither: the default", std::nullopt, std::nullopt, 1252},
        {"message code page first", 1251, 932, 1251},
        {"internet code page next", std::nullopt, 932, 932},
        {"0 counts as absent", 0, 1250, 1250},
        {"an unusable message code page is passed over", 1200, 936, 936},
        {"nothing usable: the default", 4242, 0, 1252},
        {"UTF-8", 65001, std::nullopt, 65001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseItemCodePage(c.messageCodePage, c.internetCodePage, 1252), c.chosen)
            << c.what;
    EXPECT_EQ(chooseItemCodePage(std::nullopt, std::nullopt, 1250), 1250u) << "another default";
}

}  // namespace
}  // namespace velmarq::pst
