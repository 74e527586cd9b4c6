// What a writer test expects of a saved message: a property saved under a fixed tag or a named
// key with its type and value, or not saved at all.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "store/model/mapi_message.h"
#include "store/model/prop_value.h"
#include "tests/engine/writer_fixture.h"

namespace velmarq::engine::test {

struct Expect {
    std::variant<store::PropTag, store::NamedPropKey> where;
    std::optional<store::PropValue> value;
    store::PropType type = store::PT_UNSPECIFIED;  // a named property's type
};

Expect Named(store::NamedPropKey key, store::PropType type, store::PropValue value);
Expect NoNamed(store::NamedPropKey key);
Expect Fixed(std::uint16_t id, store::PropType type, store::PropValue value);
Expect NoFixed(std::uint16_t id, store::PropType type);

// Checks one expectation against the message, as a scoped failure naming the property.
void Check(const store::MapiMessage& m, const Expect& e);

// Writes the item with the fixture: written whole, saved once with every expectation met, and
// reported with its kind, subject and the attachments saved.
void CheckWritten(WriterFixture& f, const pst::DecodedItem& item, std::uint32_t kind,
                  const std::vector<Expect>& expected);

}  // namespace velmarq::engine::test
