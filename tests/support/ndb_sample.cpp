#include "tests/support/ndb_sample.h"

#include <memory>

#include "pst/core/endian.h"
#include "tests/support/test_bytes.h"

namespace velmarq::test {

namespace {

constexpr std::uint8_t kSubnodeBtype = 0x02;

}  // namespace

std::vector<std::uint8_t> heapLike(std::size_t size, std::uint32_t seed) {
    auto bytes = noise(size, seed);
    const std::uint8_t shape[] = {0xEC, 0xBC, 0x20, 0x00};  // bSig, bClientSig, hidUserRoot
    for (std::size_t i = 0; i < 4 && 2 + i < bytes.size(); ++i)
        bytes[2 + i] = shape[i];
    if (bytes.size() >= 14) {
        bytes[12] = 0xB5;  // the first allocation: a BTH header
        bytes[13] = 0x02;
    }
    return bytes;
}

std::vector<std::uint8_t> encodeSlBlock(const pst::Layout& layout,
                                        const std::vector<pst::NbtEntry>& entries) {
    const unsigned w = layout.idWidth;
    const std::size_t headerSize = w == 4 ? 4 : 8;
    std::vector<std::uint8_t> out(headerSize + entries.size() * 3 * w);
    out[0] = kSubnodeBtype;
    out[1] = 0;  // cLevel: entries name data
    pst::storeLe<std::uint16_t>(out, 2, static_cast<std::uint16_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = headerSize + i * 3 * w;
        pst::storeIdLe(out, at, w, entries[i].nid);
        pst::storeIdLe(out, at + w, w, entries[i].bidData);
        pst::storeIdLe(out, at + 2 * w, w, entries[i].bidSub);
    }
    return out;
}

WrittenSample writeSample(store::NdbWriter& writer, SampleSize size) {
    WrittenSample out;
    const std::size_t full = writer.blockLimit();
    auto value = [&](std::vector<std::uint8_t> bytes, bool scannable = true) {
        const std::uint64_t bid = writer.addValue(bytes);
        out.values.push_back({bid, std::move(bytes), scannable});
        return bid;
    };
    // A value handed over with an owner that is let go at once, as a save hands attachments
    // over: the writer reads the bytes later, and must keep them until it has.
    auto heldValue = [&](std::vector<std::uint8_t> bytes) {
        auto owner = std::make_shared<const std::vector<std::uint8_t>>(bytes);
        const std::span<const std::uint8_t> held(*owner);
        const std::uint64_t bid = writer.addValue(held, std::move(owner));
        out.values.push_back({bid, std::move(bytes), true});
        return bid;
    };

    std::vector<std::uint64_t> small;
    for (std::size_t n : {std::size_t{16}, std::size_t{100}, std::size_t{3580}, full})
        small.push_back(value(heapLike(n, static_cast<std::uint32_t>(n))));
    const std::uint64_t tree = heldValue(noise(300 * 1024, 7));
    heldValue(noise(full + 16, 8));
    value(noise(2 * full + 5, 9), false);  // a last leaf of 5 bytes
    value(prose(1024 * 1024));
    if (size.largeTrees) {
        heldValue(noise(9 * 1024 * 1024, 10));  // beyond one XBLOCK: an XXBLOCK
        const auto streamed = noise(2621440, 11);
        auto stream = writer.beginValue();
        for (std::size_t at = 0; at < streamed.size(); at += 10007)
            stream.append(std::span(streamed).subspan(
                at, std::min<std::size_t>(10007, streamed.size() - at)));
        out.values.push_back({stream.finish(), streamed, true});
    }

    // A sub-node tree over two values, one of them a data tree.
    const std::uint64_t attachment = value(noise(20000, 12));
    const std::vector<pst::NbtEntry> subnodes = {{0x671, small[1], 0, 0},
                                                 {0x8025, attachment, 0, 0}};
    out.subnodeBid = writer.addInternalBlock(encodeSlBlock(writer.layout(), subnodes),
                                             std::vector<std::uint64_t>{small[1], attachment});

    out.sharedBid = small[0];
    out.nodes.push_back({0x21, small[0], 0, 0});
    out.nodes.push_back({0x122, small[2], 0, 0x122});
    out.nodes.push_back({0x200024, tree, out.subnodeBid, 0x122});
    out.nodes.push_back({0x61, small[0], 0, 0});
    out.nodes.push_back({0x1E1, 0, 0, 0});  // a node without data, as Outlook's files have
    out.sharedRefs = 2;
    // Many more, in no order, each with a block of its own, for trees of several levels.
    for (std::size_t i = 0; i < size.nodes; ++i) {
        const std::uint64_t nid = 0x10004 + ((i * 7919) % size.nodes) * 32;
        const std::uint64_t bid =
            value(heapLike(40 + i % 500, static_cast<std::uint32_t>(100 + i)));
        out.nodes.push_back({nid, bid, 0, 0x8022});
    }
    out.nodes.push_back({0x8022, small[3], 0, 0x122});
    for (const pst::NbtEntry& node : out.nodes)
        writer.addNode(node);
    return out;
}

}  // namespace velmarq::test
