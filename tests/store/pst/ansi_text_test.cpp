// Text values written into an ANSI store: whatever the text, the stored bytes are those the code
// page converter gives for it, plain ASCII included, and lists keep their entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pst/text/code_page.h"
#include "pst/text/utf16.h"
#include "store/pst/ansi_text.h"

namespace velmarq::store {
namespace {

// Checks how text becomes 8-bit bytes for an ANSI store. Inputs are built as UTF-16LE bytes by one
// helper, and the wanted bytes come from the code page converter through another, so most tests
// compare two routes to the same result instead of fixed byte strings. The later tests ask whether
// a text would lose characters, first by comparing with a conversion there and back, then by
// placing one such text in different parts of a message.
constexpr std::uint16_t PT_UNICODE = 0x001F;
constexpr std::uint16_t PT_MV_UNICODE = 0x101F;

// Low byte first and no terminator, so "one" gives 6 bytes.
std::vector<std::uint8_t> utf16Of(const std::u16string& text) {
    std::vector<std::uint8_t> out;
    for (const char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

// Takes UTF-8 because the converter does; the bytes are copied by iterator range, so an embedded
// NUL does not cut them short.
std::vector<std::uint8_t> expectedOf(const std::string& utf8) {
    const std::string bytes =
        pst::CodePageConverter(kAnsiStoreCodePage).fromUtf8(utf8, kAnsiStoreCodePage);
    return {bytes.begin(), bytes.end()};
}

TEST(AnsiText, TextIsStoredAsTheConverterGivesIt) {
    struct Case {
        std::u16string text;
        std::string utf8;
    };
    // Both columns spell the same text. The NUL case passes its length, 3 + 1 + 6 = 10, since a
    // plain literal would end at the NUL.
    const Case cases[] = {
        {u"", ""},
        {u"Plain subject", "Plain subject"},
        {std::u16string(u"nul\0inside", 10), std::string("nul\0inside", 10)},
        {u"\x7F edge", "\x7F edge"},
        {u"caf\u00E9", "caf\xC3\xA9"},
        {u"\u20AC sign", "\xE2\x82\xAC sign"},
        {u"\u041F\u0440\u0438\u0432\u0435\u0442",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {u"ascii then \u00FC", "ascii then \xC3\xBC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ansiBytes(PT_UNICODE, utf16Of(c.text)), expectedOf(c.utf8)) << c.utf8;
    // A stray last byte is no character.
    std::vector<std::uint8_t> odd = utf16Of(u"odd");
    // Makes 7 bytes: three whole units and a lone byte, which must add nothing to the 3 stored
    // bytes.
    odd.push_back('x');
    EXPECT_EQ(ansiBytes(PT_UNICODE, odd), expectedOf("odd"));
}

// Every character of the Basic Multilingual Plane, alone and in a long text among others the code
// page lacks, is stored as the converter gives it.
TEST(AnsiText, EveryCharacterIsStoredAsTheConverterGivesIt) {
    std::u16string all;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        // Surrogates are halves of a pair and no characters by themselves, so they are left out.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const std::u16string one(1, static_cast<char16_t>(c));
        ASSERT_EQ(ansiBytes(PT_UNICODE, utf16Of(one)), expectedOf(pst::utf16LeToUtf8(utf16Of(one))))
            << std::hex << static_cast<std::uint32_t>(c);
        // Every seventh code point also goes into one long text, which shows faults that depend on
        // neighbours or length.
        if (c % 7 == 0)
            all += one;
    }
    EXPECT_EQ(ansiBytes(PT_UNICODE, utf16Of(all)), expectedOf(pst::utf16LeToUtf8(utf16Of(all))));
}

// Whether a text keeps all its characters is what a conversion there and back tells, for every
// character of the Basic Multilingual Plane, those beyond it, and malformed sequences.
TEST(AnsiText, ReplacedAsTheRoundTripTellsForEveryCharacter) {
    const pst::CodePageConverter converter(kAnsiStoreCodePage);
    // The reference answer: a text is replaced when its way through the code page and back changes
    // even one byte.
    const auto roundTripDiffers = [&](const std::string& utf8) {
        return converter.toUtf8(converter.fromUtf8(utf8, kAnsiStoreCodePage), kAnsiStoreCodePage) !=
               utf8;
    };
    // In order: a character beyond the plane, an invalid byte, sequences cut after one and two
    // bytes, an overlong NUL, an encoded surrogate, and a genuine U+FFFD.
    std::vector<std::string> texts = {"\xF0\x9F\x98\x80", "a\xFF",    "\xC3",
                                      "\xE2\x82",         "\xC0\x80", "\xED\xA0\x80",
                                      "x\xEF\xBF\xBD"};
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const std::u16string one(1, static_cast<char16_t>(c));
        // The ASCII letters on both sides put the character in the middle of a text, neither first
        // nor last.
        texts.push_back("x" + pst::utf16LeToUtf8(utf16Of(one)) + "y");
    }
    for (const std::string& text : texts)
        ASSERT_EQ(ansiReplaces(text), roundTripDiffers(text)) << text;
}

TEST(AnsiText, ListEntriesAreEachConverted) {
    const std::vector<std::uint8_t> a = utf16Of(u"one"), b = utf16Of(u"t\u00F6o");
    // A count of 2, then one 4-byte offset per entry measured from the start of the list; the
    // header is 4 + 2 * 4 = 12 bytes, where the first entry begins.
    std::vector<std::uint8_t> list = {2, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0};
    // The second entry starts at 12 + 6 = 18; that fits one byte, so the other three stay zero.
    list[8] = static_cast<std::uint8_t>(12 + a.size());
    list.insert(list.end(), a.begin(), a.end());
    list.insert(list.end(), b.begin(), b.end());
    // Offsets must be worked out anew for the converted text: "one" shrinks from 6 bytes to 3, so
    // the second entry moves from 18 to 15.
    std::vector<std::uint8_t> expected = {2, 0, 0, 0, 12, 0, 0, 0, 15, 0, 0, 0, 'o', 'n', 'e'};
    const std::vector<std::uint8_t> second = expectedOf("t\xC3\xB6o");
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(ansiBytes(PT_MV_UNICODE, list), expected);
}

TEST(AnsiText, ReplacedTextIsFoundWhereverTheMessageHoldsIt) {
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";
    for (const auto& [text, replaced] :
         std::vector<std::pair<std::string, bool>>{{"", false},
                                                   {"Plain subject", false},
                                                   {"caf\xC3\xA9 \xE2\x82\xAC", false},
                                                   {chinese, true},
                                                   {"\xD0\x9F\xD1\x80", true},
                                                   {"bad \xFF byte", true}})
        EXPECT_EQ(ansiReplaces(text), replaced) << text;

    const PropTag subject = 0x0037001F, list = 0x6800101F;
    // Starts from a message with a harmless subject, so a true answer can come only from what the
    // callback placed.
    const auto with = [&](auto&& place) {
        MapiMessage message;
        message.props.set(subject, std::string("plain"));
        place(message);
        return ansiReplacesText(message);
    };
    EXPECT_FALSE(with([](MapiMessage&) {}));
    EXPECT_TRUE(with([&](MapiMessage& m) { m.props.set(subject, chinese); }));
    EXPECT_TRUE(with([&](MapiMessage& m) {
        m.props.set(list, std::vector<std::string>{"a", chinese});
    }));
    EXPECT_TRUE(with([&](MapiMessage& m) {
        m.named.set(NamedPropKey::string(Guid{}, "keywords"), PT_UNICODE, chinese);
    }));
    EXPECT_TRUE(
        with([&](MapiMessage& m) { m.recipients.emplace_back().set(0x3001001F, chinese); }));
    EXPECT_TRUE(
        with([&](MapiMessage& m) { m.attachments.emplace_back().props.set(0x3707001F, chinese); }));
    // The outer subject stays plain, so the search has to go down into the embedded message.
    EXPECT_TRUE(with([&](MapiMessage& m) {
        MapiMessage inner;
        inner.props.set(subject, chinese);
        m.attachments.push_back({{}, EmbeddedMessage(inner)});
    }));
}

}  // namespace
}  // namespace velmarq::store
