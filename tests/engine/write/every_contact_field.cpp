/*
 * Fills a contact record so that a value found later can be traced to its field, and gives for
 * each field the text the recording fake should show. The field list expands into one call of Set
 * per entry; the member's type picks the overload, and the name's prefix settles the rest.
 */
#include "tests/engine/write/every_contact_field.h"

#include <string_view>

#include "store/model/prop_value.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

constexpr std::int64_t k1965 = -150'000'000;  // 1965-03-31

FieldSet Set(std::optional<std::string>& field, const char* name, int) {
    field = name;
    return {name, store::describeValue(std::string(name))};
}
FieldSet Set(std::optional<pst::RawValue>& field, const char* name, int n) {
    if (std::string_view(name).starts_with("pft")) {
        // The second entry, if a time, gets 1965-04-02, two days after the base.
        const std::uint64_t time = FileTimeAt(k1965 + n * 86'400);
        field = StoredFileTime(time);
        return {name, store::describeValue(store::FileTime{time})};
    }
    field = pst::RawValue(MultiValueUtf16({name}));
    return {name, store::describeValue(std::vector<std::string>{name})};
}
template <class Int>
FieldSet Set(Int& field, const char* name, int n) {
    // Flags ("bSendRichInfo") hold 0 or 1, as the decoder reads them: a set flag is put as 1.
    if (std::string_view(name).starts_with("b")) {
        field = 1;
        return {name, store::describeValue(std::int32_t{1})};
    }
    field = static_cast<Int>(1000 + n);
    return {name, store::describeValue(static_cast<std::int32_t>(1000 + n))};
}

}  // namespace

std::vector<FieldSet> SetEveryField(pst::ContactRecord& c) {
    std::vector<FieldSet> fields;
    int n = 0;
// The number rises for text entries too, so a value depends on the entry's place in the list.
#define FIELD(name, conv, tag, flags) fields.push_back(Set(c.name, #name, ++n));
#define ALT(...)
#define SPECIAL(name, conv) fields.push_back(Set(c.name, #name, ++n));
#include "pst/item/fields/contact_fields.def"
#undef FIELD
#undef ALT
#undef SPECIAL
    return fields;
}

}  // namespace velmarq::engine::test
