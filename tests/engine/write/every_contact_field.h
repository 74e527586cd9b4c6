// Every field of a contact record set to a value of its own, for the tests that prove each is
// written (or named as not written) and comes back from a saved file.
#pragma once

#include <string>
#include <vector>

#include "pst/item/decoded_item.h"

namespace velmarq::engine::test {

struct FieldSet {
    std::string name;  // the field's name in the record
    std::string seen;  // the value as the recording fake shows it when the field is written
};

// Text fields get their own names, multi-valued strings one entry of their name (UTF-16), times
// instants of 1965 (one day apart), integers 1000 and up; in the record's order.
std::vector<FieldSet> SetEveryField(pst::ContactRecord& c);

}  // namespace velmarq::engine::test
