/*
 * Runs the item writer against a fake session and store and reads back what it wrote. The
 * constructor ties one store, its inbox and the sink, counts and reports into `writing`, and
 * write() hands that same context to the writer, so several writes in a test share their results.
 * The free functions pick values out of property maps, messages and the call log. Those that
 * return an optional give nothing for a missing value, so a test can tell absent from empty or 0.
 */
#include "tests/engine/writer_fixture.h"

#include "store/model/guid.h"
#include "store/model/prop_tags.h"

namespace velmarq::engine::test {

// The store comes from the session, the inbox from the store, and `writing` takes the store's
// folder, so the members must stay declared in that order. The cast is unchecked and holds only
// while the session is the fake one.
WriterFixture::WriterFixture(WriterRules rules, bool withDeletedItems)
    : session(store::fake::FakeSessionOptions{.withDeletedItems = withDeletedItems}),
      store(static_cast<store::fake::FakeMailStore&>(
          session.createPstStore("/out/new.pst", store::PstFormat::Unicode, "Test"))),
      inbox(store.top().createChild("Inbox", "IPF.Note")),
      writing{.session = session,
              .store = store,
              .deletedItems = store.top().child("Deleted Items"),
              .staging = staging,
              .sink = sink,
              .counts = counts,
              .reports = reports,
              .rules = rules} {}

ItemSaveResult WriterFixture::write(const pst::DecodedItem& item) {
    return WriteWalkItem(writing, inbox, item, handle);
}

// Gives 0 both for a missing folder and for an empty one.
std::size_t WriterFixture::deletedCount() const {
    const store::fake::FakeMailFolder* deleted = store.top().child("Deleted Items");
    return deleted ? deleted->items().size() : 0;
}

const store::PropValue* PropOf(const store::PropertyMap& props, std::uint16_t id,
                               store::PropType type) {
    return props.get(store::makeTag(id, type));
}

std::optional<std::string> TextOf(const store::PropertyMap& props, std::uint16_t id) {
    const auto* text = props.getAs<std::string>(store::makeTag(id, store::PT_UNICODE));
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::int32_t> IntOf(const store::PropertyMap& props, std::uint16_t id) {
    const auto* value = props.getAs<std::int32_t>(store::makeTag(id, store::PT_LONG));
    return value ? std::optional<std::int32_t>(*value) : std::nullopt;
}

std::optional<std::uint64_t> TimeOf(const store::PropertyMap& props, std::uint16_t id) {
    const auto* value = props.getAs<store::FileTime>(store::makeTag(id, store::PT_SYSTIME));
    return value ? std::optional<std::uint64_t>(value->ticks) : std::nullopt;
}

// Lays out the count, one offset per entry counted from the start of the value, then the text
// without terminators. {"Red", "Blue"} gives 2, offsets 12 and 18, and 26 bytes in all. Entries
// must be ASCII, as each char becomes one unit with a zero high byte.
std::vector<std::uint8_t> MultiValueUtf16(const std::vector<std::string>& entries) {
    std::vector<std::uint8_t> value;
    const auto put32 = [&](std::size_t word) {
        for (int i = 0; i < 4; ++i)
            value.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    };
    put32(entries.size());
    std::size_t offset = 4 + 4 * entries.size();
    for (const std::string& entry : entries) {
        put32(offset);
        offset += 2 * entry.size();
    }
    for (const std::string& entry : entries)
        for (const char c : entry) {
            value.push_back(static_cast<std::uint8_t>(c));
            value.push_back(0);
        }
    return value;
}

const store::NamedPropertyMap::Entry* NamedOf(const store::MapiMessage& message,
                                              const store::NamedPropKey& key) {
    return message.named.find(key);
}

// Empty when the property is absent and also when it holds something other than a bool.
std::optional<bool> InlineMarkerOf(const store::MapiMessage& message) {
    const auto* entry = message.named.find(store::NamedPropKey::lid(store::PSETID_Common, 0x8514));
    if (!entry)
        return std::nullopt;
    const bool* value = std::get_if<bool>(&entry->value);
    return value ? std::optional<bool>(*value) : std::nullopt;
}

std::vector<std::string> EmbeddedSubjects(const store::MapiMessage& message) {
    std::vector<std::string> subjects;
    // An embedded message without a subject adds "-", so the list still has one element for it.
    for (const store::Attachment& attachment : message.attachments)
        if (const auto* embedded = std::get_if<store::EmbeddedMessage>(&attachment.data))
            subjects.push_back(TextOf(embedded->message().props, 0x0037).value_or("-"));
    return subjects;
}

std::vector<std::string> PutsOf(const store::fake::CallLog& log, std::string_view property) {
    std::vector<std::string> values;
    // Repeated puts of one property are all kept, so a test can see a value written twice.
    for (const auto& call : log.callsOf("item.set"))
        if (call.args.size() == 2 && call.args[0] == property)
            values.push_back(call.args[1]);
    return values;
}

}  // namespace velmarq::engine::test
