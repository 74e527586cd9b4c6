// What a writer test expects of one saved property: a fixed tag or a named property (with the type
// it was saved as) holding a value, or not saved at all. One checker for every kind's table.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "store/model/mapi_message.h"
#include "store/model/named_props.h"
#include "tests/engine/write/writer_fixture.h"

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

// Checks one expectation against a saved message, with the property named in the failure.
void Check(const store::MapiMessage& m, const Expect& e);

// Writes the item with the fixture: written whole, saved once with every expectation met, and
// reported with its kind, subject and the attachments saved.
void CheckWritten(WriterFixture& f, const pst::DecodedItem& item, std::uint32_t kind,
                  const std::vector<Expect>& expected);

store::NamedPropKey Appt(std::uint32_t lid);
store::NamedPropKey Common(std::uint32_t lid);
store::NamedPropKey Log(std::uint32_t lid);
store::NamedPropKey Task(std::uint32_t lid);
store::NamedPropKey Keywords();

store::PropValue Time(std::int64_t unixSeconds);
store::PropValue Strings(std::vector<std::string> entries);
// "c0", "c1", ...: that many distinct entries.
std::vector<std::string> Numbered(std::size_t count);

}  // namespace velmarq::engine::test
