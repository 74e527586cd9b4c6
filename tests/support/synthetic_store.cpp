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

void addLargeStore(PstBuilder& builder, std::uint32_t nodes, std::uint32_t folders,
                   std::uint32_t sharedBlocks) {
    if (folders == 0 || nodes < folders + 2)
        fixtureMisuse("a large store holds its folders, the store and the root folder");
    std::vector<std::uint64_t> shared;
    for (std::uint32_t i = 0; i < sharedBlocks; ++i)
        shared.push_back(builder.addBlock(heapBlockFor(i)));
    std::uint32_t made = 0;
    auto add = [&](std::uint64_t nid, std::uint32_t parent) {
        const std::uint64_t block =
            sharedBlocks ? shared[made % sharedBlocks] : builder.addBlock(heapBlockFor(nid));
        builder.addNode({nid, block, 0, parent});
        ++made;
    };
    auto folder = [](std::uint32_t f) { return kFirstFolderNid + kNidStep * f; };
    add(0x21, 0);
    add(kRootFolderNid, kRootFolderNid);
    // Every tenth folder sits in the folder five after it, which sits in the root folder.
    for (std::uint32_t f = 0; f < folders; ++f)
        add(folder(f), f % 10 == 0 && f + 5 < folders ? folder(f + 5) : kRootFolderNid);
    // add() counts what it makes.
    std::uint32_t m = 0;
    while (made < nodes) {
        add(kFirstMessageNid + std::uint64_t{kNidStep} * m, folder(m % folders));
        ++m;
    }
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
