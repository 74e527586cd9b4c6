#include "tests/support/synthetic_store.h"

#include <algorithm>

#include "pst/core/endian.h"

namespace velmarq::test {

std::vector<std::uint8_t> heapBlockFor(std::uint64_t nid) {
    // ibHnpm 0x20, bSig 0xEC, bClientSig 0xBC, hidUserRoot 0x20, then the first allocation's
    // property-context signature bytes at 12-13.
    std::vector<std::uint8_t> bytes = {0x20, 0x00, 0xEC, 0xBC, 0x20, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0xB5, 0x02, 0x06, 0x00};
    bytes.resize(32, 0);
    pst::storeLe<std::uint64_t>(bytes, 16, nid);
    return bytes;
}

std::vector<pst::NbtEntry> addMailbox(PstBuilder& builder, const MailboxShape& shape) {
    std::vector<pst::NbtEntry> nodes;
    auto add = [&](std::uint64_t nid, std::uint32_t parent) {
        nodes.push_back({nid, builder.addBlock(heapBlockFor(nid)), 0, parent});
        builder.addNode(nodes.back());
    };
    add(0x21, 0);
    add(0x61, 0);
    add(kRootFolderNid, kRootFolderNid);
    const std::uint32_t lastFolder = kFirstFolderNid + kNidStep * (shape.folders - 1);
    for (std::uint32_t f = 0; f < shape.folders; ++f) {
        const std::uint32_t nid = kFirstFolderNid + kNidStep * f;
        add(nid, f == 0 && shape.folders > 1 ? lastFolder : kRootFolderNid);
    }
    std::uint32_t message = kFirstMessageNid;
    for (std::uint32_t f = 0; f < shape.folders; ++f) {
        for (std::uint32_t m = 0; m < shape.messagesPerFolder; ++m, message += kNidStep)
            add(message, kFirstFolderNid + kNidStep * f);
    }
    return nodes;
}

MailboxFile::MailboxFile(const pst::Layout& layout, pst::CryptMethod crypt,
                         const MailboxShape& shape, std::uint32_t maxEntriesPerPage)
    : builder(layout, crypt), nodes(addMailbox(builder, shape)) {
    builder.setMaxEntriesPerPage(maxEntriesPerPage);
    bytes = builder.build();
}

const pst::NbtEntry& entryOf(const std::vector<pst::NbtEntry>& nodes, std::uint64_t nid) {
    const auto it = std::find_if(nodes.begin(), nodes.end(),
                                 [&](const pst::NbtEntry& e) { return e.nid == nid; });
    if (it == nodes.end())
        fixtureMisuse("no node of that id in the set");
    return *it;
}

}  // namespace velmarq::test
