/*
 * Sets up the item writers against the fake store and gives the tests their readers and
 * stored-value builders. A test constructs the fixture, plants failures in the session's log if it
 * wants any, calls write, and then reads the saved messages, sink, counts and reports. The readers
 * return null or nullopt for a missing property, so a test can check absence as well as a value.
 */
#include "tests/engine/write/writer_fixture.h"

#include "store/model/guid.h"
#include "store/model/prop_tags.h"

namespace velmarq::engine::test {

// Members are initialised in the order the header declares them: the session first, then the store
// made from it, then the inbox inside that store. The writing context names all of these and must
// stay declared after them. Without a "Deleted Items" folder its pointer there is null.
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

// Every call writes to the same inbox with the same handle, so messages from repeated writes add
// up in saved().
ItemSaveResult WriterFixture::write(const pst::DecodedItem& item) {
    return WriteWalkItem(writing, inbox, item, handle);
}

// Gives 0 both for an empty folder and for a store without one.
std::size_t WriterFixture::deletedCount() const {
    const store::fake::FakeMailFolder* deleted = store.top().child("Deleted Items");
    return deleted ? deleted->items().size() : 0;
}

// The type is part of the tag, so a property stored under another type is not found. Id 0x0037 as
// Unicode text is looked up as 0x0037001F.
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

// Builds a count, one offset per entry and then the texts, with numbers as 32-bit little-endian
// and offsets counted from the start of the value. {"Red", "Blue"} gives count 2, offsets 12 and
// 18, then 6 and 8 bytes of text, 26 in all. No lengths are stored: an entry ends where the next
// begins or the value ends. An empty list is just four zero bytes.
std::vector<std::uint8_t> MultiValueUtf16(const std::vector<std::string>& entries) {
    std::vector<std::vector<std::uint8_t>> encoded;
    for (const std::string& entry : entries)
        encoded.push_back(Utf16Of(entry));
    std::vector<std::uint8_t> value;
    const auto put32 = [&](std::size_t word) {
        for (int i = 0; i < 4; ++i)
            value.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    };
    put32(entries.size());
    std::size_t offset = 4 + 4 * entries.size();
    for (const auto& entry : encoded) {
        put32(offset);
        offset += entry.size();
    }
    for (const auto& entry : encoded)
        value.insert(value.end(), entry.begin(), entry.end());
    return value;
}

std::vector<std::uint8_t> Utf16Of(std::string_view utf8) {
    std::vector<std::uint8_t> out;
    const auto unit = [&](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The mask drops the length bits of the lead byte. For C3 A9 the length is 2 and the mask
        // 0x1F, leaving 3; the loop then adds 0x29 and gives U+00E9. The input is expected to be
        // valid UTF-8.
        std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        // Code points above U+FFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

const store::NamedPropertyMap::Entry* NamedOf(const store::MapiMessage& message,
                                              const store::NamedPropKey& key) {
    return message.named.find(key);
}

std::optional<bool> InlineMarkerOf(const store::MapiMessage& message) {
    const auto* entry = message.named.find(store::NamedPropKey::lid(store::PSETID_Common, 0x8514));
    if (!entry)
        return std::nullopt;
    // A marker saved with a type other than bool also reads as nullopt.
    const bool* value = std::get_if<bool>(&entry->value);
    return value ? std::optional<bool>(*value) : std::nullopt;
}

std::vector<std::string> EmbeddedSubjects(const store::MapiMessage& message) {
    std::vector<std::string> subjects;
    // Attachments that are not embedded messages are passed over. An embedded message without a
    // subject gives "-", so it still takes its place in the list.
    for (const store::Attachment& attachment : message.attachments)
        if (const auto* embedded = std::get_if<store::EmbeddedMessage>(&attachment.data))
            subjects.push_back(TextOf(embedded->message().props, 0x0037).value_or("-"));
    return subjects;
}

std::vector<std::string> PutsOf(const store::fake::CallLog& log, std::string_view property) {
    std::vector<std::string> values;
    for (const auto& call : log.callsOf("item.set"))
        if (call.args.size() == 2 && call.args[0] == property)
            values.push_back(call.args[1]);
    return values;
}

}  // namespace velmarq::engine::test
