#include "pst/text/utf16.h"

#include <utility>

#include "pst/core/endian.h"

namespace velmarq::pst {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Four UTF-16LE units, read as one little-endian word, are all ASCII when these bits are clear.
constexpr std::uint64_t kNotAscii = 0xFF80FF80FF80FF80ull;

std::size_t utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes c at `at`, which has room for it; returns where the next character goes.
char* putUtf8(char* at, char32_t c) {
    if (c < 0x80) {
        *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *at++ = static_cast<char>(0xC0 | (c >> 6));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (c >> 12));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (c >> 18));
        *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return at;
}

bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

bool isControlByte(std::uint8_t b) {
    return b >= 0x01 && b <= 0x1F && b != '\t' && b != '\n' && b != '\r' && b != 0x1B;
}

}  // namespace

std::string NarrowUtf16(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0)
            break;
        out.push_back(static_cast<char>(bytes[i]));
    }
    return out;
}

std::string utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
    // Bodies run to megabytes, mostly ASCII: the exact length is counted first, four ASCII units
    // at a time, and the text is then written into a string of that size, with no growth and no
    // check of room for each byte.
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t i) -> char32_t {
        return loadLe<std::uint16_t>(&bytes[2 * i]);
    };
    const auto fourAscii = [&](std::size_t i) {
        return i + 4 <= units && (loadLe<std::uint64_t>(&bytes[2 * i]) & kNotAscii) == 0;
    };
    // The code point at i and how many units it takes; U+FFFD for a lone surrogate.
    const auto codePoint = [&](std::size_t i) -> std::pair<char32_t, std::size_t> {
        const char32_t u = unit(i);
        if (isHighSurrogate(u) && i + 1 < units && isLowSurrogate(unit(i + 1)))
            return {0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00), 2};
        if (isHighSurrogate(u) || isLowSurrogate(u))
            return {kReplacement, 1};
        return {u, 1};
    };
    std::size_t length = 0;
    for (std::size_t i = 0; i < units;) {
        if (fourAscii(i)) {
            length += 4;
            i += 4;
            continue;
        }
        const auto [c, taken] = codePoint(i);
        length += utf8Length(c);
        i += taken;
    }
    std::string out(length, '\0');
    char* at = out.data();
    for (std::size_t i = 0; i < units;) {
        if (fourAscii(i)) {
            for (std::size_t k = 0; k < 4; ++k)
                at[k] = static_cast<char>(bytes[2 * (i + k)]);
            at += 4;
            i += 4;
            continue;
        }
        const auto [c, taken] = codePoint(i);
        at = putUtf8(at, c);
        i += taken;
    }
    return out;
}

bool looksLikeUtf16Le(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return false;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE)
        return true;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF)
        return false;
    std::size_t end = bytes.size();  // one past the last non-zero byte
    while (end > 0 && bytes[end - 1] == 0)
        --end;
    if (end == 0)
        return false;
    bool innerZero = false;
    bool control = false;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint16_t u = loadLe<std::uint16_t>(&bytes[i]);
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
        for (std::size_t k = i; k < i + 2; ++k) {
            innerZero = innerZero || (bytes[k] == 0 && k < end);
            control = control || isControlByte(bytes[k]);
        }
    }
    return innerZero || control;
}

}  // namespace velmarq::pst
