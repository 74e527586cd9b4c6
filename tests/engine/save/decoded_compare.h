// What of a built item its read-back copy does not hold the same: every value of the built item,
// by its path in the item's dump, embedded items included, compared with the copy's; the
// multi-valued strings as their lists of entries, the bodies as their text, the attachments and
// the recurrence pattern byte for byte, the members of both one-off lists in order.
#pragma once

#include <string>
#include <vector>

#include "pst/item/decoded_item.h"
#include "tests/engine/save/round_trip_items.h"

namespace velmarq::engine::test {

struct ReadBackRules {
    bool builtAnsi = false;  // the built item's multi-valued strings hold 8-bit text
    bool backAnsi = false;   // the copy was read from an ANSI file
};

// One line per difference; values whose path holds one of `notBack` are not compared, nor those
// of NotBackOfAnyKind in their stored form.
std::vector<std::string> DifferencesAfterRoundTrip(const pst::DecodedItem& built,
                                                   const pst::DecodedItem& back,
                                                   const std::vector<NotBack>& notBack,
                                                   const ReadBackRules& rules);

// The entries of a stored multi-valued string as UTF-8 text.
std::vector<std::string> EntriesOf(const std::optional<pst::RawValue>& value,
                                   const pst::DecodedItem& item, bool ansiText);

}  // namespace velmarq::engine::test
