// Little-endian loads and stores. Values are copied out with memcpy: no casts of structs onto file
// bytes, no unaligned access.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

namespace velmarq::pst {

template <class T>
requires std::is_unsigned_v<T> T loadLe(const std::uint8_t* bytes) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(T(bytes[i]) << (8 * i));
    return value;
}

// The value at pos, or nothing when the span is too short.
template <class T>
requires std::is_unsigned_v<T> std::optional<T> readLeAt(std::span<const std::uint8_t> bytes,
                                                         std::uint64_t pos) {
    if (pos > bytes.size() || sizeof(T) > bytes.size() - pos)
        return std::nullopt;
    return loadLe<T>(bytes.data() + pos);
}

// Writers lay out structures whose size they chose themselves; a store outside the span is a
// programming error and stops the program rather than corrupting memory.
template <class T>
requires std::is_unsigned_v<T>
void storeLe(std::span<std::uint8_t> bytes, std::uint64_t pos, T value) {
    if (pos > bytes.size() || sizeof(T) > bytes.size() - pos)
        std::abort();
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[pos + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An identifier or offset of the file's width: 4 bytes (ANSI, low 32 bits kept) or 8 (Unicode).
inline void storeIdLe(std::span<std::uint8_t> bytes, std::uint64_t pos, unsigned width,
                      std::uint64_t value) {
    if (width == 4)
        storeLe<std::uint32_t>(bytes, pos, static_cast<std::uint32_t>(value));
    else
        storeLe<std::uint64_t>(bytes, pos, value);
}

}  // namespace velmarq::pst
