#include "tests/support/mime_header.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace velmarq::test {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

std::string decodeQ(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            out += ' ';
        } else if (text[i] == '=' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string decodeB(std::string_view text) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const auto v = kAlphabet.find(c);
        if (v == std::string_view::npos)
            continue;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return out;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | b >> 6);
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The encoded word at the start of text and its length; nothing when it is not one or its
// charset is not one we decode.
std::optional<std::pair<std::string, std::size_t>> encodedWord(std::string_view text) {
    if (!text.starts_with("=?"))
        return std::nullopt;
    const auto charsetEnd = text.find('?', 2);
    if (charsetEnd == std::string_view::npos || charsetEnd + 2 >= text.size() ||
        text[charsetEnd + 2] != '?')
        return std::nullopt;
    const auto end = text.find("?=", charsetEnd + 3);
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string charset = lower(text.substr(2, charsetEnd - 2));
    const char encoding = static_cast<char>(std::toupper(text[charsetEnd + 1]));
    const std::string_view payload = text.substr(charsetEnd + 3, end - charsetEnd - 3);
    std::string bytes;
    if (encoding == 'Q')
        bytes = decodeQ(payload);
    else if (encoding == 'B')
        bytes = decodeB(payload);
    else
        return std::nullopt;
    if (charset == "iso-8859-1" || charset == "latin1")
        return std::pair{latin1ToUtf8(bytes), end + 2};
    if (charset == "utf-8" || charset == "us-ascii")
        return std::pair{bytes, end + 2};
    return std::nullopt;
}

}  // namespace

std::string HeaderValue(std::string_view message, std::string_view name) {
    const std::string wanted = lower(name) + ":";
    std::optional<std::string> value;
    std::size_t at = 0;
    while (at < message.size()) {
        auto end = message.find('\n', at);
        if (end == std::string_view::npos)
            end = message.size();
        std::string_view line = message.substr(at, end - at);
        at = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty())
            break;  // the end of the header block
        const bool continuation = line.front() == ' ' || line.front() == '\t';
        if (value && continuation) {
            *value += line;
            continue;
        }
        if (value)
            break;
        if (lower(line.substr(0, wanted.size())) == wanted) {
            line.remove_prefix(wanted.size());
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            value = std::string(line);
        }
    }
    return value.value_or("");
}

std::string DecodeEncodedWords(std::string_view value) {
    std::string out;
    std::string pendingBlanks;  // blanks after an encoded word, dropped when another follows
    bool afterWord = false;
    for (std::size_t i = 0; i < value.size();) {
        if (const auto word = encodedWord(value.substr(i))) {
            if (!afterWord)
                out += pendingBlanks;
            pendingBlanks.clear();
            out += word->first;
            i += word->second;
            afterWord = true;
            continue;
        }
        if (value[i] == ' ' || value[i] == '\t') {
            pendingBlanks += value[i++];
            continue;
        }
        out += pendingBlanks;
        pendingBlanks.clear();
        out += value[i++];
        afterWord = false;
    }
    return out + pendingBlanks;
}

}  // namespace velmarq::test
