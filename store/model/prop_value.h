// One property value of the message model. Text is UTF-8 whatever form it takes on disk; each
// back-end converts when it serializes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "store/model/file_time.h"
#include "store/model/prop_types.h"

namespace velmarq::store {

using Bytes = std::vector<std::uint8_t>;

using PropValue = std::variant<std::string,                // PT_UNICODE
                               std::int16_t,               // PT_I2
                               std::int32_t,               // PT_LONG
                               std::int64_t,               // PT_I8
                               bool,                       // PT_BOOLEAN
                               double,                     // PT_DOUBLE
                               FileTime,                   // PT_SYSTIME
                               Bytes,                      // PT_BINARY
                               std::vector<std::string>,   // PT_MV_UNICODE
                               std::vector<std::int32_t>,  // PT_MV_LONG
                               std::vector<std::int64_t>,  // PT_MV_I8
                               std::vector<Bytes>>;        // PT_MV_BINARY

// The type a value has when no tag says otherwise (the comments above).
PropType naturalType(const PropValue& value);

// The value as a property of that type holds it: integers widen or narrow when they fit, an
// integer given for a boolean means its truth, a text type means Unicode text. Throws StoreError
// (TypeMismatch) when the value does not fit the type or the type is not one the model keeps.
PropValue coerceValue(const PropValue& value, PropType type);
// The same, with nothing for a value that does not fit.
std::optional<PropValue> tryCoerceValue(const PropValue& value, PropType type);

// A short stable rendering, for records and messages: `i32 7`, `text "Re: x"`, `bool true`,
// `time 1969-07-20T20:17:40Z`, `bytes 01 02 ff`, `mv-text ["a", "b"]`.
std::string describeValue(const PropValue& value);
// "0x0037001F".
std::string tagText(PropTag tag);

}  // namespace velmarq::store
