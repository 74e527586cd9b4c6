// The item writers against the recording fake: a store with "Inbox" and (unless asked otherwise)
// "Deleted Items", the staging, a recording sink and the job's counts, and readers of what the
// fake saved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/write/save_writing.h"
#include "store/model/fake/fake_session.h"
#include "tests/engine/core/recording_sink.h"

namespace velmarq::engine::test {

class WriterFixture {
  public:
    explicit WriterFixture(WriterRules rules = {}, bool withDeletedItems = true);

    ItemSaveResult write(const pst::DecodedItem& item);

    store::fake::FakeMailSession session;
    store::fake::FakeMailStore& store;
    store::fake::FakeMailFolder& inbox;
    store::EmbeddedStaging staging;
    RecordingSink sink;
    SaveCounts counts;
    std::vector<SaveItemReport> reports;
    SaveWriting writing;
    ItemHandle handle{.node = 7, .nid = 0x200024, .generation = 1};

    // The messages saved in Inbox and in "Deleted Items".
    const std::vector<store::fake::SavedItem>& saved() const { return inbox.items(); }
    const store::MapiMessage& message(std::size_t i = 0) const { return saved().at(i).message; }
    std::size_t deletedCount() const;
};

// A stored multi-valued string of UTF-16 entries, as a Unicode file holds it.
std::vector<std::uint8_t> MultiValueUtf16(const std::vector<std::string>& entries);
// UTF-8 text as UTF-16LE bytes, without a terminator.
std::vector<std::uint8_t> Utf16Of(std::string_view utf8);

// Readers of a saved message or attachment.
const store::PropValue* PropOf(const store::PropertyMap& props, std::uint16_t id,
                               store::PropType type);
std::optional<std::string> TextOf(const store::PropertyMap& props, std::uint16_t id);
std::optional<std::int32_t> IntOf(const store::PropertyMap& props, std::uint16_t id);
std::optional<std::uint64_t> TimeOf(const store::PropertyMap& props, std::uint16_t id);
// A named property as saved: its stored type and value; null when it is not there.
const store::NamedPropertyMap::Entry* NamedOf(const store::MapiMessage& message,
                                              const store::NamedPropKey& key);
// PSETID_Common 0x8514 as saved on the message.
std::optional<bool> InlineMarkerOf(const store::MapiMessage& message);
// The subjects of the embedded messages of a message's attachments, in order.
std::vector<std::string> EmbeddedSubjects(const store::MapiMessage& message);
// The values a typed property was put with, from the call log ("text \"...\"").
std::vector<std::string> PutsOf(const store::fake::CallLog& log, std::string_view property);

}  // namespace velmarq::engine::test
