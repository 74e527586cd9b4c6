// The name-to-id map (node 0x61, [MS-PST] 2.4.7): which named property each property id from
// 0x8000 up stands for in this file. Loaded once per scan, before any node is decoded, and read
// without locks afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pst/index/pst_index.h"
#include "pst/ltp/node_data.h"

namespace velmarq::pst {

inline constexpr std::uint64_t kNameToIdMapNid = 0x61;
inline constexpr std::uint16_t kFirstNamedId = 0x8000;
inline constexpr std::uint16_t kEntryStreamId = 0x0003;   // PidTagNameidStreamEntry
inline constexpr std::uint16_t kStringStreamId = 0x0004;  // PidTagNameidStreamString

enum class NamedKind : std::uint8_t { Numeric = 1, String = 2 };

struct NamedPropEntry {
    std::uint16_t guidWord = 0;  // N (bit 0) and wGuid (bits 1-15), as stored
    NamedKind kind = NamedKind::Numeric;
    std::uint16_t propId = 0;         // 0x8000 + wPropIdx
    std::uint32_t dwPropertyId = 0;   // as stored
    std::uint16_t lid = 0;            // numeric: the low 16 bits of dwPropertyID
    std::optional<std::string> name;  // string: the name narrowed to 8-bit text, when readable
};

struct NameMapStats {
    std::uint32_t records = 0;             // NAMEID records read
    std::uint32_t zeroRecordsSkipped = 0;  // records with N and wGuid 0: unreadable stretches
    std::uint32_t idsOutOfRange = 0;       // wPropIdx above 0x7FFF
    std::uint32_t namesUnreadable = 0;     // string entries whose name is not in the stream
    std::uint32_t replaced = 0;            // records whose id a later record took over
};

class NameToIdMap {
  public:
    // Walks the entry stream's 8-byte records (a partial record at its end is ignored) and reads
    // each string entry's name from the string stream. A later record of an id replaces an
    // earlier one.
    static NameToIdMap build(std::span<const std::uint8_t> entryStream,
                             std::span<const std::uint8_t> stringStream);

    // The entry for a property id, or null (ids below 0x8000, ids the map does not list).
    const NamedPropEntry* find(std::uint16_t propId) const {
        const std::size_t index = propId - std::size_t{kFirstNamedId};
        if (propId < kFirstNamedId || index >= slots_.size() || slots_[index] == kNone)
            return nullptr;
        return &entries_[slots_[index]];
    }
    std::size_t size() const { return entries_.size(); }
    const NameMapStats& stats() const { return stats_; }
    // Every entry in property-id order.
    std::vector<const NamedPropEntry*> entries() const;

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    std::vector<NamedPropEntry> entries_;  // in the order first seen
    std::vector<std::uint32_t> slots_;     // by wPropIdx: the entry's place, or kNone
    NameMapStats stats_;
};

// Writing the streams, for a PST writer and for tests: entry i gets wPropIdx i (property id
// 0x8000 + i); names go to the string stream as a length and UTF-16LE, each on a 4-byte boundary.
struct NamedPropToWrite {
    NamedKind kind = NamedKind::Numeric;
    std::uint16_t wGuid = 1;  // 1: PS_MAPI, 2: PS_PUBLIC_STRINGS, 3 and up: the GUID stream
    std::uint32_t lid = 0;    // numeric
    std::string name;         // string: ASCII, widened to UTF-16LE
    // string: the name as UTF-16LE, used instead of `name` when not empty (any script)
    std::vector<std::uint8_t> utf16Name;
};
struct NameToIdStreams {
    std::vector<std::uint8_t> entries;
    std::vector<std::uint8_t> strings;
};
NameToIdStreams encodeNameToIdStreams(std::span<const NamedPropToWrite> names);

// Where the map came from.
struct NameMapLoad {
    std::shared_ptr<const NameToIdMap> map;  // null: no copy of node 0x61 gave an entry stream
    NodeIndex source = kNoNode;              // the record of node 0x61 it was read from
    std::uint32_t copiesTried = 0;
};

// Tries every copy of node 0x61 the index holds, in tree order, and keeps the map with the most
// entries (a damaged copy gives fewer). Marks are kept here, not in the index, which decoding
// only reads.
NameMapLoad LoadNameToIdMap(BlockReader& reader, PageSource pages);
// The same through the fallback readers: sub-node data cut to first blocks, heap pages from
// data trees.
NameMapLoad LoadNameToIdMapDirect(BlockReader& reader);

enum class ScanProcedure : std::uint8_t { Normal, Advance };

// The one-time prepare step after a scan and before any decode: loads the map with the
// procedure's readers (the "Advance Scan" tries the fallback when the first gives nothing) and
// hands it to the index, which releases it with everything else. The reader must read `index`.
NameMapLoad PrepareNameToIdMap(BlockReader& reader, PstIndex& index, ScanProcedure procedure);

}  // namespace velmarq::pst
