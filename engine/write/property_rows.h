// A writer's property map as a table: each row says when it applies, how its value is read from
// the decoded record, where the value goes on the item and which rows fail together. One runner
// writes any table, so a map reads as the list of its lines.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "engine/write/item_write.h"
#include "store/model/class_fields.h"
#include "store/model/item_properties.h"

namespace velmarq::engine {

// How a row reads its value.
enum class RowRule : std::uint8_t {
    Text,      // stored text, when present
    Integer,   // a stored integer not below the row's low bound
    Clamp,     // the same, values above the high bound written as the bound
    Constant,  // the row's constant (an integer; 1 stands for true on a boolean target)
    Instant,   // a stored FILETIME, written unchanged
    Bytes,     // stored bytes, as they are
    Strings,   // a stored multi-valued string, at most `limit` entries
    Computed,  // the row's own function of the item and the record
};

// Where a row's value goes.
struct RowTarget {
    enum class Kind : std::uint8_t { Fixed, NamedLid, NamedString, Typed, ClassField };
    Kind kind = Kind::Fixed;
    store::PropTag tag = 0;  // a fixed tag
    const store::Guid* set = nullptr;
    std::uint32_t lid = 0;
    const char* name = nullptr;  // a string name
    store::PropType type = store::PT_UNSPECIFIED;
    store::ItemProperty property{};
    std::uint32_t field = 0;  // a class field, 0x6004xxxx, of the kind's table
    store::ItemClassKind classKind = store::ItemClassKind::Other;
};

constexpr RowTarget FixedTag(store::PropTag tag) {
    return {.kind = RowTarget::Kind::Fixed, .tag = tag};
}
constexpr RowTarget NamedLid(const store::Guid& set, std::uint32_t lid, store::PropType type) {
    return {.kind = RowTarget::Kind::NamedLid, .set = &set, .lid = lid, .type = type};
}
constexpr RowTarget NamedString(const store::Guid& set, const char* name, store::PropType type) {
    return {.kind = RowTarget::Kind::NamedString, .set = &set, .name = name, .type = type};
}
constexpr RowTarget Typed(store::ItemProperty property) {
    return {.kind = RowTarget::Kind::Typed, .property = property};
}
constexpr RowTarget ClassField(store::ItemClassKind classKind, std::uint32_t field) {
    return {.kind = RowTarget::Kind::ClassField, .field = field, .classKind = classKind};
}

// Puts one value on its target: a named target through namedPropertyTag with its type OR-ed in.
void PutOnTarget(store::IMailItem& item, const RowTarget& target, const store::PropValue& value);
// The target as a step's name in reports: "0x0E07 LONG", "{...}/0x8205", "ReminderSet".
std::string TargetText(const RowTarget& target);

// The entries taken from a stored multi-valued string, in order: only from a value of at least 4
// bytes whose count is 1 to `limit` and whose offset table ends before the value does; only
// entries longer than 0 and shorter than the value, inside it, whose text is not empty. Nothing
// when no entry is taken: such an array is not written.
std::optional<std::vector<std::string>> TakenStrings(const ItemWrite& write,
                                                     std::span<const std::uint8_t> value,
                                                     std::uint32_t limit);

template <class Record>
struct RowValue {
    using Compute = std::optional<store::PropValue> (*)(const ItemWrite&, const Record&);
    using TextField = std::optional<std::string> Record::*;
    using IntField = std::int32_t Record::*;
    using StoredIntField = std::optional<std::int32_t> Record::*;
    using RawField = std::optional<pst::RawValue> Record::*;

    RowRule rule = RowRule::Constant;
    std::variant<std::monostate, TextField, IntField, StoredIntField, RawField> field{};
    std::int32_t low = std::numeric_limits<std::int32_t>::min();   // Integer, Clamp
    std::int32_t high = std::numeric_limits<std::int32_t>::max();  // Clamp
    std::int32_t constant = 0;                                     // Constant
    std::uint32_t limit = 0;                                       // Strings
    Compute compute = nullptr;                                     // Computed
};

template <class Record>
constexpr RowValue<Record> FromText(std::optional<std::string> Record::*field) {
    return {.rule = RowRule::Text, .field = field};
}
// An integer written when stored and at least `low`. A plain int field counts as stored when
// it is 1 or more (StoredInt); a field that keeps whether it was stored keeps 0 too.
template <class Record, class Field>
constexpr RowValue<Record> FromInteger(
    Field Record::*field, std::int32_t low = std::numeric_limits<std::int32_t>::min()) {
    return {.rule = RowRule::Integer, .field = field, .low = low};
}
template <class Record, class Field>
constexpr RowValue<Record> FromClamp(Field Record::*field, std::int32_t low, std::int32_t high) {
    return {.rule = RowRule::Clamp, .field = field, .low = low, .high = high};
}
template <class Record>
constexpr RowValue<Record> FromConstant(std::int32_t value) {
    return {.rule = RowRule::Constant, .constant = value};
}
template <class Record>
constexpr RowValue<Record> FromInstant(std::optional<pst::RawValue> Record::*field) {
    return {.rule = RowRule::Instant, .field = field};
}
template <class Record>
constexpr RowValue<Record> FromBytes(std::optional<pst::RawValue> Record::*field) {
    return {.rule = RowRule::Bytes, .field = field};
}
template <class Record>
constexpr RowValue<Record> FromStrings(std::optional<pst::RawValue> Record::*field,
                                       std::uint32_t limit) {
    return {.rule = RowRule::Strings, .field = field, .limit = limit};
}

// A value that needs more than one field of the record, or the item around it.
template <class Record>
constexpr RowValue<Record> FromComputed(typename RowValue<Record>::Compute compute) {
    return {.rule = RowRule::Computed, .compute = compute};
}

template <class Record>
struct PropertyRow {
    const char* what;                       // the step's name in reports
    bool (*when)(const Record&) = nullptr;  // null: whenever the value is there
    RowValue<Record> value;
    RowTarget target;
    std::uint8_t group = 0;  // 0: its own step; rows next to each other in one group fail as one
    bool afterPrevious = false;  // only when the row before it put its value
};

namespace detail {

std::optional<store::PropValue> ValueOfRaw(const ItemWrite& write, RowRule rule,
                                           const std::optional<pst::RawValue>& raw,
                                           std::uint32_t limit);
std::optional<store::PropValue> ValueOfInt(RowRule rule, std::optional<std::int32_t> stored,
                                           std::int32_t low, std::int32_t high);

template <class Record>
std::optional<store::PropValue> ValueOf(const ItemWrite& write, const RowValue<Record>& value,
                                        const Record& record) {
    using V = RowValue<Record>;
    if (value.rule == RowRule::Constant)
        return store::PropValue(value.constant);
    if (value.rule == RowRule::Computed)
        return value.compute ? value.compute(write, record) : std::nullopt;
    if (const auto* text = std::get_if<typename V::TextField>(&value.field)) {
        const std::optional<std::string>& stored = record.**text;
        return stored ? std::optional<store::PropValue>(*stored) : std::nullopt;
    }
    if (const auto* plain = std::get_if<typename V::IntField>(&value.field))
        return ValueOfInt(value.rule, StoredInt(record.**plain), value.low, value.high);
    if (const auto* kept = std::get_if<typename V::StoredIntField>(&value.field))
        return ValueOfInt(value.rule, StoredInt(record.**kept), value.low, value.high);
    if (const auto* raw = std::get_if<typename V::RawField>(&value.field))
        return ValueOfRaw(write, value.rule, record.**raw, value.limit);
    return std::nullopt;
}

}  // namespace detail

// Runs the rows in order on write.target. A row whose condition fails or whose value is absent
// is skipped; each row, or each run of rows of one group, is one guarded step.
template <class Record>
void RunPropertyRows(ItemWrite& write, const Record& record,
                     std::span<const PropertyRow<Record>> rows) {
    bool previousPut = false;
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t end = first + 1;
        if (rows[first].group != 0)
            while (end < rows.size() && rows[end].group == rows[first].group)
                ++end;
        write.guarded(rows[first].what, [&] {
            for (std::size_t i = first; i < end; ++i) {
                const PropertyRow<Record>& row = rows[i];
                const bool follows = previousPut;
                previousPut = false;
                if ((row.afterPrevious && !follows) || (row.when && !row.when(record)))
                    continue;
                if (const auto value = detail::ValueOf(write, row.value, record)) {
                    PutOnTarget(*write.target, row.target, *value);
                    previousPut = true;
                }
            }
        });
        first = end;
    }
}

}  // namespace velmarq::engine
