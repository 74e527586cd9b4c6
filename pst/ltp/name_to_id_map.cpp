#include "pst/ltp/name_to_id_map.h"

#include <algorithm>

#include "pst/core/byte_reader.h"
#include "pst/core/checked_math.h"
#include "pst/core/endian.h"
#include "pst/text/utf16.h"

namespace velmarq::pst {

namespace {

constexpr std::size_t kRecordSize = 8;         // NAMEID
constexpr std::uint16_t kMaxPropIdx = 0x7FFF;  // 0x8000 + wPropIdx is a 16-bit property id
// Copies of node 0x61 tried at most: a damaged scan can list many, each costs a decode.
constexpr std::size_t kMaxCopies = 64;

// The name at `off` in the string stream: a 4-byte length, then that many bytes of UTF-16LE. A
// length the stream cannot hold is read as its low byte, which repairs a damaged high part;
// nothing is copied beyond the stream.
std::optional<std::string> readName(std::span<const std::uint8_t> strings, std::uint64_t off) {
    const auto length = readLeAt<std::uint32_t>(strings, off);
    if (!length)
        return std::nullopt;
    const std::uint64_t room = strings.size() - off - 4;  // off + 4 <= size: read above
    std::uint64_t l = *length;
    if (l > room)
        l &= 0xFF;
    if (l == 0 || l > room)
        return std::nullopt;
    return NarrowUtf16(strings.subspan(off + 4, l));
}

struct Streams {
    std::vector<std::uint8_t> entries;
    std::vector<std::uint8_t> strings;
};

// The entry and string streams of one copy of node 0x61; nothing when it gives no entry stream.
std::optional<Streams> readStreams(BlockReader& reader, const NodeRecord& record, PageSource pages,
                                   bool direct) {
    if (record.dataBlock == kNoBlock)
        return std::nullopt;
    // Missing sub-nodes only matter when a stream lives in one: read the heap regardless.
    SubnodeList none;
    Expected<SubnodeList> subnodes = none;
    if (record.subnodeBlock != kNoBlock)
        subnodes = direct ? ReadSubnodeListDirect(reader, record.subnodeBlock)
                          : ReadSubnodeList(reader, record.subnodeBlock);
    const SubnodeList& list = subnodes ? *subnodes : none;
    DecodeOptions options;
    auto props = pages == PageSource::DataTree
                     ? ReadNodeData(reader, record.dataBlock, list, options)
                     : ReadHeapOnNode(reader, record.dataBlock, list, options);
    if (!props || props->rows.empty())
        return std::nullopt;
    Streams out;
    bool haveEntries = false;
    // For a repeated id the last cell wins.
    for (const PropertyCell& cell : props->rows.front().cells) {
        if (cell.state != ValueState::Present)
            continue;
        if (cell.storedId == kEntryStreamId) {
            out.entries = cell.value;
            haveEntries = true;
        } else if (cell.storedId == kStringStreamId) {
            out.strings = cell.value;
        }
    }
    if (!haveEntries)
        return std::nullopt;
    return out;
}

std::vector<NodeIndex> copiesInTreeOrder(const NodeTree& tree) {
    auto copies = tree.recordsOf(kNameToIdMapNid);
    std::sort(copies.begin(), copies.end(),
              [&](NodeIndex a, NodeIndex b) { return tree.precedesInPreorder(a, b); });
    if (copies.size() > kMaxCopies)
        copies.resize(kMaxCopies);
    return copies;
}

NameMapLoad load(BlockReader& reader, PageSource pages, bool direct) {
    NameMapLoad best;
    const NodeTree& tree = reader.index().nodes();
    for (const NodeIndex copy : copiesInTreeOrder(tree)) {
        ++best.copiesTried;
        auto streams = readStreams(reader, tree[copy], pages, direct);
        if (!streams)
            continue;
        auto map =
            std::make_shared<NameToIdMap>(NameToIdMap::build(streams->entries, streams->strings));
        // A truncated copy gives fewer entries; the first of equals wins.
        if (!best.map || map->size() > best.map->size()) {
            best.map = std::move(map);
            best.source = copy;
        }
    }
    return best;
}

}  // namespace

NameToIdMap NameToIdMap::build(std::span<const std::uint8_t> entryStream,
                               std::span<const std::uint8_t> stringStream) {
    NameToIdMap map;
    for (std::size_t at = 0; at + kRecordSize <= entryStream.size(); at += kRecordSize) {
        FieldCursor c(entryStream.subspan(at, kRecordSize));
        ++map.stats_.records;
        NamedPropEntry e;
        e.dwPropertyId = c.u32le();
        e.guidWord = c.u16le();
        const std::uint16_t wPropIdx = c.u16le();
        // A record of zeros is an unreadable stretch, not the end: the records after it count.
        if (e.guidWord == 0) {
            ++map.stats_.zeroRecordsSkipped;
            continue;
        }
        if (wPropIdx > kMaxPropIdx) {
            ++map.stats_.idsOutOfRange;
            continue;
        }
        e.propId = static_cast<std::uint16_t>(kFirstNamedId + wPropIdx);
        if (e.guidWord & 1) {
            e.kind = NamedKind::String;
            // dwPropertyID is the name's offset, all 32 bits of it: string streams pass 64 KB.
            e.name = readName(stringStream, e.dwPropertyId);
            if (!e.name)
                ++map.stats_.namesUnreadable;
        } else {
            e.kind = NamedKind::Numeric;
            e.lid = static_cast<std::uint16_t>(e.dwPropertyId);
        }
        if (map.slots_.size() <= wPropIdx)
            map.slots_.resize(std::size_t{wPropIdx} + 1, kNone);
        std::uint32_t& slot = map.slots_[wPropIdx];
        if (slot != kNone) {
            ++map.stats_.replaced;
            map.entries_[slot] = std::move(e);
        } else {
            slot = static_cast<std::uint32_t>(map.entries_.size());
            map.entries_.push_back(std::move(e));
        }
    }
    return map;
}

std::vector<const NamedPropEntry*> NameToIdMap::entries() const {
    std::vector<const NamedPropEntry*> out;
    for (const std::uint32_t slot : slots_)
        if (slot != kNone)
            out.push_back(&entries_[slot]);
    return out;
}

NameToIdStreams encodeNameToIdStreams(std::span<const NamedPropToWrite> names) {
    NameToIdStreams out;
    out.entries.resize(names.size() * kRecordSize);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const NamedPropToWrite& n = names[i];
        std::uint32_t id = n.lid;
        if (n.kind == NamedKind::String) {
            id = static_cast<std::uint32_t>(out.strings.size());
            std::vector<std::uint8_t> wide = n.utf16Name;
            if (wide.empty())
                for (const char c : n.name)
                    wide.insert(wide.end(), {static_cast<std::uint8_t>(c), 0});
            const std::size_t at = out.strings.size();
            out.strings.resize(at + 4);
            storeLe<std::uint32_t>(out.strings, at, static_cast<std::uint32_t>(wide.size()));
            out.strings.insert(out.strings.end(), wide.begin(), wide.end());
            out.strings.resize((out.strings.size() + 3) / 4 * 4);
        }
        const std::uint16_t guidWord =
            static_cast<std::uint16_t>(n.wGuid << 1 | (n.kind == NamedKind::String ? 1 : 0));
        storeLe<std::uint32_t>(out.entries, i * kRecordSize, id);
        storeLe<std::uint16_t>(out.entries, i * kRecordSize + 4, guidWord);
        storeLe<std::uint16_t>(out.entries, i * kRecordSize + 6, static_cast<std::uint16_t>(i));
    }
    return out;
}

NameMapLoad LoadNameToIdMap(BlockReader& reader, PageSource pages) {
    return load(reader, pages, false);
}

NameMapLoad LoadNameToIdMapDirect(BlockReader& reader) {
    return load(reader, PageSource::DataTree, true);
}

NameMapLoad PrepareNameToIdMap(BlockReader& reader, PstIndex& index, ScanProcedure procedure) {
    NameMapLoad loaded =
        LoadNameToIdMap(reader, procedure == ScanProcedure::Normal ? PageSource::DataTree
                                                                   : PageSource::SingleBlock);
    if (procedure == ScanProcedure::Advance && (!loaded.map || loaded.map->size() == 0)) {
        NameMapLoad direct = LoadNameToIdMapDirect(reader);
        direct.copiesTried += loaded.copiesTried;
        if (direct.map)
            loaded = std::move(direct);
    }
    index.setNameToIdMap(loaded.map);
    return loaded;
}

}  // namespace velmarq::pst
