// The tags whose value needs more than "one field, one plain conversion": small named rules.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "pst/item/dispatch_state.h"

namespace velmarq::pst {

using SpecialRule = void (*)(const PropertyCell&, DispatchState&);

// Which rows a rule reads: the item's own, an attachment's (stored into the current attachment),
// or both (the rule looks at which).
enum class RulePass : std::uint8_t { Item, Attachment, Both };

struct SpecialTag {
    std::uint16_t tag;
    RulePass pass;
    const char* name;
    SpecialRule apply;
};

// Every named rule with its tag.
std::span<const SpecialTag> specialTags();

// The categories candidates: named-property ids the map does not resolve whose value is taken
// as the categories when it passes the categories test.
bool isCategoriesCandidate(std::uint16_t storedId);
// A string-named property "Keywords" (the categories), whatever its id.
bool isKeywords(const PropertyCell& cell);
void ApplyCategoriesCandidate(const PropertyCell& cell, DispatchState& st);

// Once the row is done: start, end and clip from the time cells met, in whatever order.
void ResolveAppointmentTimes(DispatchState& st);

// The subject rule on its own, for tests: a marker only when the first character (a whole
// UTF-16 unit, or a byte) is a control character below 0x20.
std::unique_ptr<SubjectRecord> DecodeSubject(std::span<const std::uint8_t> value,
                                             std::uint16_t type, const DispatchState& st);

}  // namespace velmarq::pst
