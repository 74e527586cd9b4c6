// A store with items of every kind the writers write, built through the object model into a
// temporary folder, and what each reader should find in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/model/mail_session.h"
#include "tests/support/mail_items.h"

namespace velmarq::store::test {

struct ExpectedAttachment {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

struct ExpectedItem {
    std::string folder;  // names from the top folder down, joined by "/"
    std::string subject;
    std::string body;  // plain text; empty when the item has only an HTML or RTF body
    std::vector<ExpectedAttachment> attachments;
    std::vector<std::string> embeddedSubjects;
};

struct SampleStore {
    std::vector<std::string> folders;  // every folder below the top one, as paths
    std::vector<ExpectedItem> items;
};

// The large sample's item with a two-level sub-node tree and a two-level BTree-on-heap.
inline constexpr const char* kManySubnodesSubject = "Many sub-nodes";

// Builds the sample into session (a store at path), files for attachments in workDir, and
// finalizes unless told not to; large adds an item with values of tens of megabytes.
SampleStore buildSampleStore(IMailSession& session, const std::filesystem::path& path,
                             const std::filesystem::path& workDir, bool finalize = true,
                             bool large = false, PstFormat format = PstFormat::Unicode);

}  // namespace velmarq::store::test
