// Where a value put through a typed property or a class field lands on the message: a fixed tag,
// or a named property by set and LID. The mapping tables are made of these.
#pragma once

#include <cstdint>

#include "store/model/mapi_message.h"

namespace velmarq::store {

struct PropertyTarget {
    std::uint32_t id = 0;  // the property id of a fixed tag, or the LID of a named property
    PropType type = PT_UNSPECIFIED;
    const Guid* set = nullptr;  // the property set of a named property

    constexpr bool isNamed() const { return set != nullptr; }
    constexpr bool exists() const { return type != PT_UNSPECIFIED; }
    constexpr PropTag tag() const { return makeTag(static_cast<PropId>(id), type); }
    NamedPropKey key() const { return NamedPropKey::lid(*set, id); }
};

constexpr PropertyTarget fixedTarget(PropTag tag) {
    return {tagId(tag), storedType(tagType(tag)), nullptr};
}
constexpr PropertyTarget namedTarget(const Guid& set, std::uint32_t lid, PropType type) {
    return {lid, type, &set};
}

// Writes the value (converted to the target's type) to the message. Throws StoreError as
// coerceValue does.
void setTarget(MapiMessage& message, const PropertyTarget& target, const PropValue& value);
const PropValue* getTarget(const MapiMessage& message, const PropertyTarget& target);

}  // namespace velmarq::store
