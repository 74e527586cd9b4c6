#include "pst/text/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <utility>

namespace velmarq::pst {

namespace {

struct CodePageName {
    std::uint32_t codePage;
    const char* iconvName;
};

// Windows code pages of 8-bit text and glibc's names for them.
constexpr std::array<CodePageName, 57> kCodePages{{
    {437, "IBM437"},        {737, "CP737"},         {775, "CP775"},         {850, "IBM850"},
    {852, "IBM852"},        {855, "IBM855"},        {857, "IBM857"},        {860, "IBM860"},
    {861, "IBM861"},        {862, "IBM862"},        {863, "IBM863"},        {864, "IBM864"},
    {865, "IBM865"},        {866, "CP866"},         {869, "IBM869"},        {874, "CP874"},
    {932, "CP932"},         {936, "CP936"},         {949, "CP949"},         {950, "CP950"},
    {1250, "CP1250"},       {1251, "CP1251"},       {1252, "CP1252"},       {1253, "CP1253"},
    {1254, "CP1254"},       {1255, "CP1255"},       {1256, "CP1256"},       {1257, "CP1257"},
    {1258, "CP1258"},       {1361, "JOHAB"},        {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"},
    {20127, "ASCII"},       {20866, "KOI8-R"},      {20932, "EUC-JP"},      {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {38598, "ISO-8859-8"},
    {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"}, {50225, "ISO-2022-KR"},
    {51932, "EUC-JP"},      {51949, "EUC-KR"},      {54936, "GB18030"},     {65000, "UTF-7"},
    {65001, "UTF-8"},
}};

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

// The length of the UTF-8 sequence starting at text[0] as far as it is well formed (at least 1),
// so that an unconvertible character is replaced once, not once per byte.
std::size_t utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    while (n < wanted && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

enum class Direction { ToUtf8, FromUtf8 };

// Converts all of `in`, replacing what cannot be converted; nothing when iconv cannot open the
// pair.
std::optional<std::string> convert(std::string_view in, const char* from, const char* to,
                                   Direction direction) {
    Iconv cd(to, from);
    if (!cd.ok())
        return std::nullopt;
    std::string out(in.size() * 2 + 16, '\0');
    std::size_t used = 0;
    char* inPtr = const_cast<char*>(in.data());  // iconv's signature; it only reads the input
    std::size_t inLeft = in.size();

    // Runs iconv on (*src, *srcLeft), or flushes the shift state when src is null, growing the
    // output as needed; returns the errno of a failure other than a full output, or 0.
    const auto step = [&](char** src, std::size_t* srcLeft) -> int {
        for (;;) {
            char* outPtr = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t r = iconv(cd.get(), src, srcLeft, &outPtr, &outLeft);
            used = out.size() - outLeft;
            if (r != static_cast<std::size_t>(-1))
                return 0;
            if (errno != E2BIG)
                return errno;
            out.resize(out.size() * 2);
        }
    };
    const auto append = [&](std::string_view bytes) {
        if (out.size() - used < bytes.size())
            out.resize(out.size() * 2 + bytes.size());
        out.replace(used, bytes.size(), bytes);
        used += bytes.size();
    };
    const auto replace = [&]() {
        if (direction == Direction::ToUtf8) {
            append(kUtf8Replacement);
        } else {
            // Through the descriptor, so that a stateful target shifts back first.
            char question[] = "?";
            char* q = question;
            std::size_t qLeft = 1;
            if (step(&q, &qLeft) != 0)
                append("?");
        }
    };

    while (inLeft > 0) {
        const int error = step(&inPtr, &inLeft);
        if (error == 0)
            break;
        replace();
        if (error == EINVAL)  // an incomplete sequence at the end
            break;
        const std::size_t skip =
            direction == Direction::FromUtf8 ? utf8SequenceLength({inPtr, inLeft}) : 1;
        inPtr += skip;
        inLeft -= skip;
    }
    if (step(nullptr, nullptr) != 0)
        return std::nullopt;
    out.resize(used);
    return out;
}

// Each byte as the character of the same number: what is left when iconv has no conversion at
// all (no gconv modules), so that the text is never lost.
std::string latin1ToUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size() * 2);
    for (const char c : in) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

}  // namespace

std::optional<std::string_view> iconvNameOfCodePage(std::uint32_t codePage) {
    for (const auto& entry : kCodePages)
        if (entry.codePage == codePage)
            return entry.iconvName;
    return std::nullopt;
}

std::uint32_t chooseItemCodePage(std::optional<std::uint32_t> messageCodePage,
                                 std::optional<std::uint32_t> internetCodePage,
                                 std::uint32_t defaultCodePage) {
    for (const auto& candidate : {messageCodePage, internetCodePage})
        if (candidate && *candidate != 0 && iconvNameOfCodePage(*candidate))
            return *candidate;
    return defaultCodePage;
}

CodePageConverter::CodePageConverter(std::uint32_t defaultCodePage)
    : default_(iconvNameOfCodePage(defaultCodePage) ? defaultCodePage : kDefaultCodePage) {}

std::uint32_t CodePageConverter::usable(std::uint32_t codePage) const {
    return iconvNameOfCodePage(codePage) ? codePage : default_;
}

std::string CodePageConverter::toUtf8(std::span<const std::uint8_t> bytes,
                                      std::uint32_t codePage) const {
    return toUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                  codePage);
}

std::string CodePageConverter::toUtf8(std::string_view bytes, std::uint32_t codePage) const {
    if (bytes.empty())
        return {};
    for (const std::uint32_t cp : {usable(codePage), default_}) {
        const std::string name(*iconvNameOfCodePage(cp));
        if (auto text = convert(bytes, name.c_str(), "UTF-8", Direction::ToUtf8))
            return std::move(*text);
    }
    return latin1ToUtf8(bytes);
}

std::string CodePageConverter::fromUtf8(std::string_view utf8, std::uint32_t codePage) const {
    if (utf8.empty())
        return {};
    for (const std::uint32_t cp : {usable(codePage), default_}) {
        const std::string name(*iconvNameOfCodePage(cp));
        if (auto text = convert(utf8, "UTF-8", name.c_str(), Direction::FromUtf8))
            return std::move(*text);
    }
    // No conversion at all: ASCII survives, each other character becomes one "?".
    std::string out;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.push_back(c);
        else if (b >= 0xC0)
            out.push_back('?');
    }
    return out;
}

}  // namespace velmarq::pst
