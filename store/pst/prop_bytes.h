// A model value as a PST holds it: text as UTF-16LE without a terminator, integers, floats and
// times little-endian at their MAPI size, multi-valued types as [MS-PST] 2.3.3.4 lays them out.
#pragma once

#include <cstdint>
#include <vector>

#include "store/model/prop_value.h"

namespace velmarq::store {

// The bytes of value as a property of type (a stored type: text types are Unicode).
std::vector<std::uint8_t> pstValueBytes(const PropValue& value, PropType type);

}  // namespace velmarq::store
