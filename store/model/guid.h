// GUIDs as MAPI uses them: property-set identifiers and store record keys. The text form is the
// registry form "{00062008-0000-0000-C000-000000000046}"; the byte form stores Data1 to Data3
// little-endian, as every on-disk MAPI structure does.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmarq::store {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // Accepts the registry form, with or without braces, hex digits in either case.
    static std::optional<Guid> parse(std::string_view text);
    static Guid fromBytes(std::span<const std::uint8_t, 16> bytes);

    std::string text() const;  // upper-case, with braces
    std::array<std::uint8_t, 16> bytes() const;

    auto operator<=>(const Guid&) const = default;
};

// The property sets of the named properties the writers put ([MS-OXPROPS] 1.3.2).
inline constexpr Guid PSETID_Appointment{0x00062002, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid PSETID_Task{0x00062003, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid PSETID_Address{0x00062004, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid PSETID_Common{0x00062008, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid PSETID_Log{0x0006200A, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid PSETID_Note{0x0006200E, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid PS_MAPI{0x00020328, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid PS_PUBLIC_STRINGS{0x00020329, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid PS_INTERNET_HEADERS{0x00020386, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

}  // namespace velmarq::store
