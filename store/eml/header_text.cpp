// Header values are the only place where text from a damaged or hostile mailbox meets the line
// structure of the file; everything here errs towards dropping rather than passing through.
#include "store/eml/header_text.h"

#include <algorithm>
#include <cstdint>

#include "store/model/utf.h"

namespace velmarq::store::eml {
namespace {

// RFC 2045 token characters: printable ASCII except blanks and tspecials.
bool isTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F)
        return false;
    return std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

bool isToken(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<std::string> validMimeType(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    if (!isToken(text.substr(0, slash)) || !isToken(text.substr(slash + 1)))
        return std::nullopt;
    std::string out(text);
    for (char& c : out)
        c = lower(c);
    return out;
}

std::optional<std::string> validMessageId(std::string_view text) {
    if (text.size() >= 2 && text.front() == '<' && text.back() == '>')
        text = text.substr(1, text.size() - 2);
    // Some mail programs put an "@" in the left part too ("...$@user@host"): readers take the
    // id as the text it is, so only an id without text on both sides of an "@" is refused.
    const std::size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos || text.back() == '@')
        return std::nullopt;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '<' || c == '>' || c == '"' || c == '\\' || c == ',')
            return std::nullopt;
    }
    return std::string(text);
}

std::vector<std::string> validMessageIds(std::string_view text) {
    std::vector<std::string> ids;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u <= 0x20 || text[i] == ',') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && static_cast<unsigned char>(text[end]) > 0x20 &&
               text[end] != ',')
            ++end;
        if (auto id = validMessageId(text.substr(i, end - i)))
            ids.push_back("<" + *id + ">");
        i = end;
    }
    return ids;
}

std::string encodedWords(std::string_view utf8) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // 45 bytes give 60 characters of base64: with "=?utf-8?b?" and "?=" a word stays within
    // the 75 characters RFC 2047 allows. Words are cut between UTF-8 sequences only, and folded
    // with a bare LF: the writer turns every line end into CRLF.
    constexpr std::size_t kChunk = 45;
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t end = std::min(utf8.size(), i + kChunk);
        while (end > i + 1 && end < utf8.size() &&
               (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        if (!out.empty())
            out += "\n ";
        out += "=?utf-8?b?";
        for (std::size_t j = i; j < end; j += 3) {
            std::uint32_t block = static_cast<unsigned char>(utf8[j]) << 16;
            if (j + 1 < end)
                block |= static_cast<unsigned char>(utf8[j + 1]) << 8;
            if (j + 2 < end)
                block |= static_cast<unsigned char>(utf8[j + 2]);
            out += kAlphabet[(block >> 18) & 63];
            out += kAlphabet[(block >> 12) & 63];
            out += j + 1 < end ? kAlphabet[(block >> 6) & 63] : '=';
            out += j + 2 < end ? kAlphabet[block & 63] : '=';
        }
        out += "?=";
        i = end;
    }
    return out;
}

std::string rfc2231Parameter(std::string_view name, std::string_view utf8) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    constexpr std::size_t kSection = 60;
    std::vector<std::string> sections(1, "utf-8''");
    // A character's bytes stay in one section: readers decode each section on its own, and a
    // sequence cut in two is undecodable in both.
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        utf::decodeNext(utf8, pos);
        std::string piece;
        for (const char c : utf8.substr(start, pos - start)) {
            const auto u = static_cast<unsigned char>(c);
            const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                               (u >= 'a' && u <= 'z') ||
                               std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
            if (plain)
                piece += c;
            else
                piece += {'%', kDigits[u >> 4], kDigits[u & 15]};
        }
        if (sections.back().size() + piece.size() > kSection)
            sections.emplace_back();
        sections.back() += piece;
    }
    std::string out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0)
            out += ';';
        out += "\n " + std::string(name) + "*" + std::to_string(i) + "*=" + sections[i];
    }
    return out;
}

}  // namespace velmarq::store::eml
