#include "store/model/guid.h"

#include <cstdio>

namespace velmarq::store {
namespace {

std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

std::optional<Guid> Guid::parse(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return std::nullopt;
    // 32 hex digits in the order the text shows them; dashes only where the form has them.
    std::array<std::uint8_t, 16> shown{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPlace) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        const auto digit = hexDigit(text[i]);
        if (!digit)
            return std::nullopt;
        shown[nibble / 2] = static_cast<std::uint8_t>(shown[nibble / 2] << 4 | *digit);
        ++nibble;
    }
    Guid guid;
    guid.data1 = std::uint32_t(shown[0]) << 24 | std::uint32_t(shown[1]) << 16 |
                 std::uint32_t(shown[2]) << 8 | shown[3];
    guid.data2 = static_cast<std::uint16_t>(shown[4] << 8 | shown[5]);
    guid.data3 = static_cast<std::uint16_t>(shown[6] << 8 | shown[7]);
    for (std::size_t i = 0; i < 8; ++i)
        guid.data4[i] = shown[8 + i];
    return guid;
}

Guid Guid::fromBytes(std::span<const std::uint8_t, 16> b) {
    Guid guid;
    guid.data1 =
        std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0];
    guid.data2 = static_cast<std::uint16_t>(b[5] << 8 | b[4]);
    guid.data3 = static_cast<std::uint16_t>(b[7] << 8 | b[6]);
    for (std::size_t i = 0; i < 8; ++i)
        guid.data4[i] = b[8 + i];
    return guid;
}

std::array<std::uint8_t, 16> Guid::bytes() const {
    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(data1 >> (8 * i));
    for (std::size_t i = 0; i < 2; ++i) {
        b[4 + i] = static_cast<std::uint8_t>(data2 >> (8 * i));
        b[6 + i] = static_cast<std::uint8_t>(data3 >> (8 * i));
    }
    for (std::size_t i = 0; i < 8; ++i)
        b[8 + i] = data4[i];
    return b;
}

std::string Guid::text() const {
    char buffer[39];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(data1), data2, data3, data4[0], data4[1], data4[2],
                  data4[3], data4[4], data4[5], data4[6], data4[7]);
    return buffer;
}

}  // namespace velmarq::store
