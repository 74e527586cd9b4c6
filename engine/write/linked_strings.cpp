/*
 * Copies arrays of strings from a record's raw value to one multi-valued property. The public
 * functions only pick the source value and the target; a shared helper decodes the entries and
 * puts them, leaving the property alone when no entry is usable.
 */
#include "engine/write/linked_strings.h"

#include "engine/write/property_rows.h"

namespace velmarq::engine {
namespace {

constexpr std::uint32_t kLidContacts = 0x853A;
constexpr std::uint32_t kLidCompanies = 0x8539;

void putStrings(ItemWrite& write, const std::optional<pst::RawValue>& value, std::uint32_t limit,
                const RowTarget& target) {
    if (!value)
        return;
    // The limit rejects the whole array instead of cutting it: 20 categories against a limit of 19
    // give none, not the first 19.
    std::optional<std::vector<std::string>> taken = TakenStrings(write, value->bytes(), limit);
    if (!taken)
        return;
    // The step is named after the target property, which tells a failed categories put from a
    // failed contacts put.
    write.guarded(TargetText(target),
                  [&] { PutOnTarget(*write.target, target, std::move(*taken)); });
}

}  // namespace

void PutKeywords(ItemWrite& write, const std::optional<pst::RawValue>& categories,
                 std::uint32_t limit) {
    putStrings(write, categories, limit,
               NamedString(store::PS_PUBLIC_STRINGS, "Keywords", store::PT_MV_UNICODE));
}

void PutLinkedContacts(ItemWrite& write, std::uint32_t limit) {
    if (write.item.pMessage)
        putStrings(write, write.item.pMessage->pbContacts, limit,
                   NamedLid(store::PSETID_Common, kLidContacts, store::PT_MV_UNICODE));
}

void PutCompanies(ItemWrite& write, std::uint32_t limit) {
    if (write.item.pJournal)
        putStrings(write, write.item.pJournal->pbCompanies, limit,
                   NamedLid(store::PSETID_Common, kLidCompanies, store::PT_MV_UNICODE));
}

}  // namespace velmarq::engine
