#include "pst/text/utf16.h"

#include "pst/core/endian.h"

namespace velmarq::pst {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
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
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t i) -> char32_t {
        return loadLe<std::uint16_t>(&bytes[2 * i]);
    };
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        if (isHighSurrogate(u) && i + 1 < units && isLowSurrogate(unit(i + 1))) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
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
