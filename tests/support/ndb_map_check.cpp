#include "tests/support/ndb_map_check.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "pst/core/checked_math.h"
#include "pst/core/endian.h"
#include "pst/ndb/crc.h"
#include "store/pst/allocation_map.h"

namespace velmarq::test {

namespace {

using store::ConstMapBits;
// PMaps, FMaps and FPMaps exist with 512-byte pages only: what checks them uses that plan.
using store::kAMapUnit;
using store::kMapBitsSize;
using store::kMapPageSize;
using store::kUnitsPerSection;

enum Use : std::uint8_t { Free = 0, Used = 1, SetAside = 2 };

std::string hex(std::uint64_t v) {
    std::ostringstream out;
    out << "0x" << std::hex << v;
    return out.str();
}

class MapCheck {
  public:
    MapCheck(const pst::Layout& layout, std::span<const std::uint8_t> file,
             const pst::HeaderFields& header, const NdbValidatorOptions& options, NdbReport& report)
        : layout_(layout),
          g_(store::mapGeometry(layout)),
          units_(g_.unitsPerSection()),
          file_(file),
          header_(header),
          options_(options),
          report_(report) {}

    void run(std::span<const UsedExtent> used) {
        if (file_.size() < g_.sectionStart(1) ||
            (file_.size() - g_.firstAMapIb) % g_.sectionSize() != 0)
            add(0, "the file does not end at the end of a section");
        if (file_.size() < g_.sectionStart(1))
            return;
        sections_ = (file_.size() - g_.firstAMapIb) / g_.sectionSize();
        report_.sections = sections_;
        use_.assign(sections_ * units_, Free);

        for (std::uint64_t s = 0; s < sections_; ++s)
            markMapPages(s);
        for (const UsedExtent& e : used)
            markUsed(e.ib, e.size, "structure");
        if (g_.pageMaps)
            markSetAside();
        compareAllocationMaps();
        checkTotals();
        // Without FMaps the header's free maps have no defined content.
        if (options_.exactFreeMaps && g_.pageMaps)
            checkFreeMaps();
    }

  private:
    void add(std::uint64_t offset, std::string what) {
        report_.findings.push_back({offset, std::move(what)});
    }

    ConstMapBits bitsAt(std::uint64_t ib) const {
        return ConstMapBits(file_.data() + ib + store::mapBitsOffset(layout_), g_.bitsSize);
    }

    void markUsed(std::uint64_t ib, std::uint64_t size, const char* what) {
        const std::uint64_t end = g_.sectionStart(sections_);
        if (ib < g_.firstAMapIb || !pst::rangeFits(ib, size, end)) {
            add(ib, std::string(what) + " outside the mapped space");
            return;
        }
        bool overlap = false;
        for (std::uint64_t u = (ib - g_.firstAMapIb) / g_.unit;
             u < (ib + size - g_.firstAMapIb + g_.unit - 1) / g_.unit; ++u) {
            overlap |= use_[u] != Free;
            use_[u] = Used;
        }
        if (overlap)
            add(ib, std::string(what) + " shares bytes with another structure");
    }

    void markMapPages(std::uint64_t s) {
        const store::SectionMaps maps = g_.mapsOf(s);
        for (std::uint8_t ptype :
             {store::kPtypeAMap, store::kPtypePMap, store::kPtypeFMap, store::kPtypeFPMap}) {
            const std::uint64_t ib = maps.pageIb(s, ptype);
            if (ib == 0)
                continue;
            markUsed(ib, g_.pageSize, "map page");
            const auto page = file_.subspan(ib, g_.pageSize);
            const auto& p = layout_.page;
            const std::uint64_t bid = layout_.idWidth == 4
                                          ? pst::loadLe<std::uint32_t>(page.data() + p.bid)
                                          : pst::loadLe<std::uint64_t>(page.data() + p.bid);
            if (page[p.ptype] != ptype || page[p.ptype + 1] != ptype)
                add(ib, "map page of type " + hex(page[p.ptype]) + ", expected " + hex(ptype));
            if (pst::loadLe<std::uint16_t>(page.data() + p.wSig) != 0 || bid != ib)
                add(ib, "map page: wSig not 0 or bid not its offset");
            if (pst::loadLe<std::uint32_t>(page.data() + p.dwCrc) !=
                pst::ComputePstCrc(page.first(p.crcCovered)))
                add(ib, "map page dwCRC does not match");
        }
    }

    // A zero bit of a PMap is a page taken from the AMap for B-tree pages but not used yet.
    void markSetAside() {
        for (std::uint64_t s = 0; s < sections_; s += store::kSectionsPerPMap) {
            const ConstMapBits bits = bitsAt(store::mapsOfSection(s).pageIb(s, store::kPtypePMap));
            for (std::uint32_t bit = 0; bit < kUnitsPerSection; ++bit) {
                if (store::unitSet(bits, bit))
                    continue;
                const std::uint64_t first =
                    s * kUnitsPerSection + std::uint64_t{bit} * store::kUnitsPerPage;
                if (first >= use_.size())
                    continue;
                ++setAsidePages_;
                for (std::uint64_t u = first; u < first + store::kUnitsPerPage; ++u) {
                    if (use_[u] == Used)
                        add(store::kFirstAMapIb + u * kAMapUnit,
                            "a page the PMap sets aside is in use");
                    use_[u] = SetAside;
                }
            }
        }
    }

    void compareAllocationMaps() {
        for (std::uint64_t s = 0; s < sections_; ++s) {
            const ConstMapBits bits = bitsAt(g_.sectionStart(s));
            runs_.push_back(store::longestClearRun(bits));
            clearUnits_ += store::clearUnitCount(bits);
            for (std::uint32_t u = 0; u < units_;) {
                const Use use = use_[s * units_ + u];
                const bool set = store::unitSet(bits, u);
                if (set == (use != Free)) {
                    ++u;
                    continue;
                }
                std::uint32_t end = u + 1;
                while (end < units_ && store::unitSet(bits, end) == set &&
                       (use_[s * units_ + end] != Free) == (use != Free))
                    ++end;
                add(g_.sectionStart(s) + std::uint64_t{u} * g_.unit,
                    std::to_string(end - u) + " units of " + std::to_string(g_.unit) +
                        " bytes marked " + (set ? "allocated but unused" : "free but in use"));
                u = end;
            }
        }
    }

    void checkTotals() {
        const pst::HeaderContents& c = header_.contents;
        if (c.amapLast != g_.sectionStart(sections_ - 1))
            add(0, "ibAMapLast " + hex(c.amapLast) + " is not the last AMap");
        if (c.amapFree != clearUnits_ * g_.unit)
            add(0, "cbAMapFree " + hex(c.amapFree) + " but the AMaps show " +
                       hex(clearUnits_ * g_.unit));
        if (c.pmapFree != setAsidePages_ * g_.pageSize)
            add(0, "cbPMapFree " + hex(c.pmapFree) + " but the PMaps show " +
                       hex(setAsidePages_ * g_.pageSize));
    }

    std::uint8_t expectedFreeMapByte(std::uint64_t section) const {
        return section < sections_ ? static_cast<std::uint8_t>(std::min(runs_[section], 0xFFu)) : 0;
    }
    // 1: the PMap has no page set aside (or does not exist).
    bool expectedFreePageBit(std::uint64_t pmap) const {
        const std::uint64_t s = pmap * store::kSectionsPerPMap;
        if (s >= sections_)
            return true;
        const ConstMapBits bits = bitsAt(store::mapsOfSection(s).pageIb(s, store::kPtypePMap));
        return store::clearUnitCount(bits) == 0;
    }

    void checkFreeMaps() {
        const pst::HeaderContents& c = header_.contents;
        for (std::uint64_t i = 0; i < store::kHeaderFMapSections; ++i)
            if (c.freeMap[i] != expectedFreeMapByte(i))
                add(0, "rgbFM[" + std::to_string(i) + "] is " + std::to_string(c.freeMap[i]));
        for (std::uint64_t j = 0; j < store::kHeaderFPMapPMaps; ++j) {
            const bool bit = (c.freePageMap[j / 8] >> (7 - j % 8)) & 1;
            if (bit != expectedFreePageBit(j))
                add(0, "rgbFP bit " + std::to_string(j));
        }
        for (std::uint64_t s = 0; s < sections_; ++s) {
            const store::SectionMaps maps = store::mapsOfSection(s);
            if (maps.fmap) {
                const std::uint64_t ib = maps.pageIb(s, store::kPtypeFMap);
                const ConstMapBits bytes = bitsAt(ib);
                for (std::uint64_t j = 0; j < kMapBitsSize; ++j)
                    if (bytes[j] != expectedFreeMapByte(s + j))
                        add(ib, "FMap byte " + std::to_string(j));
            }
            if (maps.fpmap) {
                const std::uint64_t ib = maps.pageIb(s, store::kPtypeFPMap);
                const ConstMapBits bits = bitsAt(ib);
                for (std::uint32_t j = 0; j < kUnitsPerSection; ++j)
                    if (store::unitSet(bits, j) !=
                        expectedFreePageBit(s / store::kSectionsPerPMap + j))
                        add(ib, "FPMap bit " + std::to_string(j));
            }
        }
    }

    const pst::Layout& layout_;
    const store::MapGeometry& g_;
    const std::uint32_t units_;  // per section
    std::span<const std::uint8_t> file_;
    const pst::HeaderFields& header_;
    const NdbValidatorOptions& options_;
    NdbReport& report_;
    std::uint64_t sections_ = 0;
    std::vector<Use> use_;  // per unit from the first AMap
    std::vector<std::uint32_t> runs_;
    std::uint64_t clearUnits_ = 0;
    std::uint64_t setAsidePages_ = 0;
};

}  // namespace

void checkAllocationMaps(const pst::Layout& layout, std::span<const std::uint8_t> file,
                         const pst::HeaderFields& header, std::span<const UsedExtent> used,
                         const NdbValidatorOptions& options, NdbReport& report) {
    MapCheck(layout, file, header, options, report).run(used);
}

}  // namespace velmarq::test
