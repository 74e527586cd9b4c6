// Node sets for synthetic files, shaped like the stores Outlook writes: the message store (0x21),
// the name-to-id map (0x61), the root folder (0x122, its own parent), folders and messages, every
// node with a small data block of its own that reads as a property-context heap.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "pst/ndb/bt_page.h"
#include "tests/support/pst_builder.h"

namespace velmarq::test {

inline constexpr std::uint32_t kRootFolderNid = 0x122;
inline constexpr std::uint32_t kFirstFolderNid = 0x8022;     // NID_TYPE_NORMAL_FOLDER, index 0x401
inline constexpr std::uint32_t kFirstMessageNid = 0x200004;  // NID_TYPE_NORMAL_MESSAGE
inline constexpr std::uint32_t kNidStep = 0x20;              // the next index, same type

struct MailboxShape {
    std::uint32_t folders = 4;
    std::uint32_t messagesPerFolder = 2;
};

// The plain bytes of a node's data block: a property-context heap header (what the encoding guess
// looks for), then the nid, so that every block differs.
std::vector<std::uint8_t> heapBlockFor(std::uint64_t nid);

// Adds the nodes and their blocks to the builder and returns the nodes in nid order. The first
// folder was moved into the last one, made after it: its parent's id is larger than its own.
std::vector<pst::NbtEntry> addMailbox(PstBuilder& builder, const MailboxShape& shape = {});

// A large store for scale tests and benchmarks: the message store, the root folder, `folders`
// folders (every tenth moved into one made after it, so that children come before their parent)
// and messages spread over them, `nodes` in all. Every node has a data block of its own, or one of
// `sharedBlocks` when that is not 0 (a smaller file whose trees are as large).
void addLargeStore(PstBuilder& builder, std::uint32_t nodes, std::uint32_t folders,
                   std::uint32_t sharedBlocks);

// A whole mailbox file: its nodes, its bytes and the builder's map of where everything landed.
struct MailboxFile {
    static constexpr std::uint32_t kFullPages = std::numeric_limits<std::uint32_t>::max();
    MailboxFile(const pst::Layout& layout, pst::CryptMethod crypt, const MailboxShape& shape = {},
                std::uint32_t maxEntriesPerPage = kFullPages);
    const BuildMap& map() const { return builder.map(); }

    PstBuilder builder;
    std::vector<pst::NbtEntry> nodes;
    std::vector<std::uint8_t> bytes;
};

// The node's entry, for a nid the mailbox has.
const pst::NbtEntry& entryOf(const std::vector<pst::NbtEntry>& nodes, std::uint64_t nid);

}  // namespace velmarq::test
