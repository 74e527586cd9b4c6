// Property tags and types of the message model: a tag holds the property id in its high 16 bits
// and the type in its low 16 bits, as in MAPI.
#pragma once

#include <cstdint>

namespace velmarq::store {

using PropTag = std::uint32_t;
using PropId = std::uint16_t;
using PropType = std::uint16_t;

inline constexpr PropType PT_UNSPECIFIED = 0x0000;
inline constexpr PropType PT_I2 = 0x0002;
inline constexpr PropType PT_LONG = 0x0003;
inline constexpr PropType PT_DOUBLE = 0x0005;
inline constexpr PropType PT_BOOLEAN = 0x000B;
inline constexpr PropType PT_I8 = 0x0014;
inline constexpr PropType PT_STRING8 = 0x001E;
inline constexpr PropType PT_UNICODE = 0x001F;
inline constexpr PropType PT_SYSTIME = 0x0040;
inline constexpr PropType PT_CLSID = 0x0048;
inline constexpr PropType PT_BINARY = 0x0102;
inline constexpr PropType MV_FLAG = 0x1000;
inline constexpr PropType PT_MV_LONG = MV_FLAG | PT_LONG;
inline constexpr PropType PT_MV_I8 = MV_FLAG | PT_I8;
inline constexpr PropType PT_MV_STRING8 = MV_FLAG | PT_STRING8;
inline constexpr PropType PT_MV_UNICODE = MV_FLAG | PT_UNICODE;
inline constexpr PropType PT_MV_BINARY = MV_FLAG | PT_BINARY;

// Named properties get ids from here up; ids below are fixed tags.
inline constexpr PropId kFirstNamedId = 0x8000;

constexpr PropTag makeTag(PropId id, PropType type) {
    return (static_cast<PropTag>(id) << 16) | type;
}
constexpr PropId tagId(PropTag tag) {
    return static_cast<PropId>(tag >> 16);
}
constexpr PropType tagType(PropTag tag) {
    return static_cast<PropType>(tag & 0xFFFF);
}
constexpr bool isNamedId(PropId id) {
    return id >= kFirstNamedId;
}

// The model keeps all text as Unicode: 8-bit string types name the same values.
constexpr PropType storedType(PropType type) {
    if (type == PT_STRING8)
        return PT_UNICODE;
    if (type == PT_MV_STRING8)
        return PT_MV_UNICODE;
    return type;
}
constexpr PropTag storedTag(PropTag tag) {
    return makeTag(tagId(tag), storedType(tagType(tag)));
}

}  // namespace velmarq::store
