/*
 * Turns stored record values into property values and puts them on an item through one kind of
 * target description. Decoding yields nothing for a missing or unusable value, which lets a caller
 * skip the put. Putting and naming a target are separate, so a guarded step can carry the
 * property's name before the put is tried. Store errors are not caught here and reach the caller's
 * step.
 */
#include "engine/write/property_rows.h"

#include "engine/core/item_time.h"
#include "engine/core/multi_value_strings.h"
#include "pst/core/endian.h"

namespace velmarq::engine {

// A new target kind needs a case here and in TargetText; without one this function would put
// nothing and raise no error.
void PutOnTarget(store::IMailItem& item, const RowTarget& target, const store::PropValue& value) {
    switch (target.kind) {
        case RowTarget::Kind::Fixed:
            item.setField(target.tag, value);
            return;
        case RowTarget::Kind::NamedLid:
            // The set pointer must not be null for either named kind. The type is combined into
            // the low half of the tag: an id of 0x80010000 with PT_LONG (0x0003) gives 0x80010003.
            item.setField(item.namedPropertyTag(store::NamedPropKey::lid(*target.set, target.lid)) |
                              target.type,
                          value);
            return;
        case RowTarget::Kind::NamedString:
            item.setField(
                item.namedPropertyTag(store::NamedPropKey::string(*target.set, target.name)) |
                    target.type,
                value);
            return;
        case RowTarget::Kind::Typed:
            item.set(target.property, value);
            return;
        case RowTarget::Kind::ClassField:
            item.setClassField(target.classKind, target.field, value);
            return;
    }
}

// Named properties are described by their set and id or name, so no item is needed and no tag is
// looked up.
std::string TargetText(const RowTarget& target) {
    switch (target.kind) {
        case RowTarget::Kind::Fixed:
            return store::tagText(target.tag);
        case RowTarget::Kind::NamedLid:
            return store::NamedPropKey::lid(*target.set, target.lid).text();
        case RowTarget::Kind::NamedString:
            return store::NamedPropKey::string(*target.set, target.name).text();
        case RowTarget::Kind::Typed:
            return store::itemPropertyRow(target.property).name;
        case RowTarget::Kind::ClassField:
            return std::string(store::itemClassKindName(target.classKind)) + " field " +
                   store::tagText(target.field);
    }
    return {};
}

std::optional<std::vector<std::string>> TakenStrings(const ItemWrite& write,
                                                     std::span<const std::uint8_t> value,
                                                     std::uint32_t limit) {
    const std::optional<std::uint32_t> count = pst::readLeAt<std::uint32_t>(value, 0);
    // The value starts with a 4-byte count followed by 4 bytes per entry, and text must remain
    // after that: 2 entries take 4 + 8 = 12 bytes, so at least 13 are needed. The 64-bit product
    // keeps a huge count from wrapping to a small size.
    if (!count || *count == 0 || *count > limit || 4 + 4 * std::uint64_t{*count} >= value.size())
        return std::nullopt;
    const WriterRules& rules = write.writing.rules;
    // Null unless the source is ANSI, so the converter is fetched only when its code page applies.
    const pst::CodePageConverter* ansiText = rules.ansiSource ? &ConverterOf(rules) : nullptr;
    std::vector<std::string> taken;
    for (const MultiValueString& entry : ParseMultiValueStrings(value)) {
        // An entry cannot be as long as the value that also holds the count. Such an entry is
        // skipped alone and the rest are kept.
        if (entry.bytes.empty() || entry.bytes.size() >= value.size())
            continue;
        std::string text = MultiValueText(entry.bytes, write.item, ansiText);
        if (!text.empty())
            taken.push_back(std::move(text));
    }
    // No usable entry is reported like a missing value, so callers do not put an empty array.
    if (taken.empty())
        return std::nullopt;
    return taken;
}

namespace detail {

std::optional<store::PropValue> ValueOfRaw(const ItemWrite& write, RowRule rule,
                                           const std::optional<pst::RawValue>& raw,
                                           std::uint32_t limit) {
    if (!raw)
        return std::nullopt;
    switch (rule) {
        case RowRule::Instant:
            if (const std::optional<ItemTime> time = ItemTimeFromStored(raw))
                return store::PropValue(store::FileTime{time->fileTime});
            return std::nullopt;
        case RowRule::Bytes:
            // Copies the bytes as they are; a stored but empty value still gives a property value,
            // unlike an empty string array.
            return store::PropValue(store::Bytes(raw->bytes().begin(), raw->bytes().end()));
        case RowRule::Strings:
            if (auto taken = TakenStrings(write, raw->bytes(), limit))
                return store::PropValue(std::move(*taken));
            return std::nullopt;
        default:
            // Rules that do not read raw bytes give no value here.
            return std::nullopt;
    }
}

// The low bound drops a value and the high bound limits it, the latter only under Clamp. With low
// 1 and high 2, a stored 0 gives nothing, and 5 gives 2 under Clamp but stays 5 under other rules.
std::optional<store::PropValue> ValueOfInt(RowRule rule, std::optional<std::int32_t> stored,
                                           std::int32_t low, std::int32_t high) {
    if (!stored || *stored < low)
        return std::nullopt;
    if (rule == RowRule::Clamp && *stored > high)
        return store::PropValue(high);
    return store::PropValue(*stored);
}

}  // namespace detail
}  // namespace velmarq::engine
