// What a record field holds and how a property value is converted into it. The record files
// (fields/*.def) name each field with one of these conversions; the struct member, the dispatch
// rule and the dump all follow from that one line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pst/item/raw_value.h"

namespace velmarq::pst {

struct SubjectRecord;

enum class Conv : std::uint8_t {
    Text,     // UTF-8 text (CopyTextAsUtf8)
    Raw,      // the stored bytes
    I32,      // the first 32 bits, zero-extended when the value is shorter
    OptI32,   // as I32, and empty when the property was not stored (a stored 0 is not absence)
    U32,      // the same, unsigned
    Low16,    // the first 16 bits, zero-extended into the field
    Flag16,   // 1 when the first 16 bits are nonzero, else 0
    Subject,  // only a member type: fed by the subject rule
};

template <Conv C>
struct FieldTypeOf;
template <>
struct FieldTypeOf<Conv::Text> {
    using type = std::optional<std::string>;
};
template <>
struct FieldTypeOf<Conv::Raw> {
    using type = std::optional<RawValue>;
};
template <>
struct FieldTypeOf<Conv::I32> {
    using type = std::int32_t;
};
template <>
struct FieldTypeOf<Conv::OptI32> {
    using type = std::optional<std::int32_t>;
};
template <>
struct FieldTypeOf<Conv::U32> {
    using type = std::uint32_t;
};
template <>
struct FieldTypeOf<Conv::Low16> {
    using type = std::int32_t;
};
template <>
struct FieldTypeOf<Conv::Flag16> {
    using type = std::int32_t;
};
template <>
struct FieldTypeOf<Conv::Subject> {
    using type = std::unique_ptr<SubjectRecord>;
};
template <Conv C>
using FieldType = typename FieldTypeOf<C>::type;

// Conditions of a rule (fields/*.def).
enum RuleFlag : std::uint32_t {
    kFirstWins = 1u << 0,              // stored only while the field is still empty
    kOnlyWithValue = 1u << 1,          // without a value the record is not even created
    kCreatesMessage = 1u << 3,         // also creates the message record
    kUnicodeCreatesMessage = 1u << 4,  // also creates the message record in Unicode files
    kNormalScanOnly = 1u << 5,         // the "Advance Scan" record has no such field
    kZeroWithoutValue = 1u << 6,       // a cell without a value stores 0
    kAltTag = 1u << 7,                 // another tag of the field named by the line above
    kNamedRuleOnly = 1u << 8,          // fed by a named rule: listed for the dump, not dispatched
};

}  // namespace velmarq::pst
