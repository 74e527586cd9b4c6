// Property types and where a property context or table context keeps their values. One table
// drives the readers and the writers; a type missing from it is kept without a value.
#pragma once

#include <cstdint>

namespace velmarq::pst {

enum class ValueStorage : std::uint8_t {
    Unknown,    // not a type a PST stores: the cell keeps its id and type, no value
    Inline,     // fixed size of at most 4 bytes: in dwValueHnid, or in the row's cell
    Fixed8,     // fixed size of 8 bytes: by HNID in a property context, in the row in a table
    Reference,  // variable size, or fixed above 8 bytes: always by HNID
};

struct PropertyTypeInfo {
    std::uint16_t type;
    ValueStorage storage;
    std::uint8_t size;  // bytes of a fixed-size value as MAPI defines it; 0 for variable ones
    const char* name;
};

inline constexpr std::uint16_t PT_SHORT = 0x0002;
inline constexpr std::uint16_t PT_LONG = 0x0003;
inline constexpr std::uint16_t PT_FLOAT = 0x0004;
inline constexpr std::uint16_t PT_DOUBLE = 0x0005;
inline constexpr std::uint16_t PT_CURRENCY = 0x0006;
inline constexpr std::uint16_t PT_APPTIME = 0x0007;
inline constexpr std::uint16_t PT_ERROR = 0x000A;
inline constexpr std::uint16_t PT_BOOLEAN = 0x000B;
inline constexpr std::uint16_t PT_OBJECT = 0x000D;
inline constexpr std::uint16_t PT_I8 = 0x0014;
inline constexpr std::uint16_t PT_STRING8 = 0x001E;
inline constexpr std::uint16_t PT_UNICODE = 0x001F;
inline constexpr std::uint16_t PT_SYSTIME = 0x0040;
inline constexpr std::uint16_t PT_CLSID = 0x0048;
inline constexpr std::uint16_t PT_BINARY = 0x0102;
inline constexpr std::uint16_t PT_MV_LONG = 0x1003;
inline constexpr std::uint16_t PT_MV_UNICODE = 0x101F;

// The entry for a type; Unknown storage for types not in the table.
const PropertyTypeInfo& propertyTypeInfo(std::uint16_t type);

}  // namespace velmarq::pst
