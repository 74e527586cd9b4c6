#include "tests/support/ndb_validator.h"

#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "pst/core/checked_math.h"
#include "pst/core/endian.h"
#include "pst/index/block_table.h"
#include "pst/ndb/bt_page.h"
#include "pst/ndb/crc.h"
#include "pst/ndb/header.h"
#include "pst/ndb/inflate.h"
#include "pst/ndb/xblock.h"
#include "tests/support/ndb_map_check.h"
#include "tests/support/structure_checks.h"

namespace velmarq::test {

namespace {

constexpr int kMaxDepth = 8;
constexpr std::uint8_t kValidAMap2 = 2;
constexpr std::uint8_t kSubnodeBtype = 0x02;  // SLBLOCK and SIBLOCK
constexpr std::uint64_t kInternalBit = 2;
// Whole-file scans take a block of at most this many stored bytes, in every layout (8,192 less
// the ANSI trailer); a larger one, though the 4 KB trailer could state it, they never find.
constexpr std::uint32_t kScannedBlockMax = 8180;

std::string hex(std::uint64_t v) {
    std::ostringstream out;
    out << "0x" << std::hex << v;
    return out.str();
}

// What an internal block says, once parsed.
struct Internal {
    std::uint8_t btype = 0;
    std::uint8_t cLevel = 0;
    std::uint32_t lcbTotal = 0;
    std::vector<std::uint64_t> children;   // XBLOCK, XXBLOCK, SIBLOCK: the blocks it lists
    std::vector<pst::NbtEntry> slEntries;  // SLBLOCK: nid, bidData, bidSub
};

class Validator {
  public:
    Validator(const pst::Layout& layout, std::span<const std::uint8_t> file,
              const NdbValidatorOptions& options, NdbReport& report)
        : layout_(layout), file_(file), options_(options), report_(report) {}

    void run() {
        auto fields = pst::parseHeaderFields(layout_, file_);
        if (!fields) {
            add(0, "header unreadable: " + fields.error().describe());
            return;
        }
        header_ = *fields;
        checkHeader();
        const pst::PstHeader& roots = header_.contents.roots;
        walkTree(roots.bbtRootIb, roots.bbtRootBid, pst::kPtypeBbt);
        walkTree(roots.nbtRootIb, header_.contents.nbtRootBid, pst::kPtypeNbt);
        checkBlocks();
        checkReferences();
        report_.pages = pageCount_;
        report_.blocks = blocks_.size();
        report_.nodes = nodes_.size();
        if (!options_.allocationMapsWritten) {
            if (header_.amapValidByte != 0)
                add(0, "fAMapValid is " + std::to_string(header_.amapValidByte) +
                           " in a file without allocation maps");
        } else if (header_.amapValidByte != kValidAMap2)
            add(0, "fAMapValid is " + std::to_string(header_.amapValidByte) + ", not 2");
        else
            checkAllocationMaps(layout_, file_, header_, used_, options_, report_);
    }

  private:
    void add(std::uint64_t offset, std::string what) {
        report_.findings.push_back({offset, std::move(what)});
    }

    void checkHeader() {
        const pst::HeaderContents& c = header_.contents;
        if (header_.wVer != layout_.header.wVer)
            add(0, "wVer " + std::to_string(header_.wVer) + " is not the layout's");
        if (header_.sentinel != 0x80)
            add(0, "bSentinel is " + hex(header_.sentinel));
        if (!header_.crcPartialMatches)
            add(0, "dwCRCPartial does not match");
        if (!header_.crcFullMatches)
            add(0, "dwCRCFull does not match");
        if (c.roots.cryptMethod > pst::NDB_CRYPT_CYCLIC)
            add(0, "bCryptMethod " + std::to_string(c.roots.cryptMethod));
        if (c.fileEof != file_.size())
            add(0, "ibFileEof " + hex(c.fileEof) + " but the file has " + hex(file_.size()) +
                       " bytes");
    }

    // Walks a tree from its root; leaf entries go to blocks_ or nodes_ in tree order.
    void walkTree(std::uint64_t ib, std::uint64_t bid, std::uint8_t ptype) {
        lastKey_.reset();
        walk(ib, bid, ptype, -1, 0, true);
    }

    // Returns the first leaf key below the page, when there is one.
    std::optional<std::uint64_t> walk(std::uint64_t ib, std::uint64_t bid, std::uint8_t ptype,
                                      int level, int depth, bool root) {
        const std::uint32_t size = layout_.page.size;
        if (depth > kMaxDepth) {
            add(ib, "B-tree deeper than " + std::to_string(kMaxDepth));
            return std::nullopt;
        }
        if (ib % size != 0 || !pst::rangeFits(ib, size, file_.size())) {
            add(ib, "B-tree page off its alignment or outside the file");
            return std::nullopt;
        }
        if (!visited_.insert(ib).second) {
            add(ib, "B-tree page reached twice");
            return std::nullopt;
        }
        const PageCheck check = checkPage(layout_, file_, ib);
        const pst::BtPageTrailer& t = check.trailer;
        if (t.ptype != ptype || t.ptypeRepeat != ptype) {
            add(ib, "page type " + hex(t.ptype) + "/" + hex(t.ptypeRepeat) + ", expected " +
                        hex(ptype));
            return std::nullopt;
        }
        ++pageCount_;
        used_.push_back({ib, size});
        if (!check.sigMatches)
            add(ib, "page wSig does not match");
        if (!check.crcMatches)
            add(ib, "page dwCRC does not match");
        if (t.bid != bid)
            add(ib, "page bid " + hex(t.bid) + " but its parent names " + hex(bid));
        if (t.bid >= header_.contents.nextPageBid)
            add(ib, "page bid " + hex(t.bid) + " not below bidNextP");
        if (level >= 0 && t.cLevel != level) {
            add(ib, "cLevel " + std::to_string(t.cLevel) + ", expected " + std::to_string(level));
            return std::nullopt;
        }
        const bool leaf = t.cLevel == 0;
        const bool blockTree = ptype == pst::kPtypeBbt;
        const std::uint32_t cEntMax =
            leaf ? (blockTree ? layout_.bbtLeafMax : layout_.nbtLeafMax) : layout_.btEntryMax;
        const std::uint32_t cbEnt =
            leaf ? (blockTree ? layout_.bbtEntrySize : layout_.nbtEntrySize) : layout_.btEntrySize;
        if (t.cEntMax != cEntMax || t.cbEnt != cbEnt)
            add(ib, "cEntMax " + std::to_string(t.cEntMax) + " or cbEnt " +
                        std::to_string(t.cbEnt) + " not the layout's");
        if (t.cEnt > cEntMax) {
            add(ib, "cEnt " + std::to_string(t.cEnt) + " above cEntMax");
            return std::nullopt;
        }
        if (t.cEnt == 0 && !(root && leaf))
            add(ib, "a B-tree page without entries");

        const auto page = file_.subspan(ib, size);
        std::optional<std::uint64_t> first;
        for (std::uint32_t i = 0; i < t.cEnt; ++i) {
            std::uint64_t key = 0;
            if (!leaf) {
                const auto e = pst::parseBtEntry(layout_, page, i, ib).value();
                const auto childFirst = walk(e.ib, e.bid, ptype, t.cLevel - 1, depth + 1, false);
                if (childFirst && *childFirst != e.btkey)
                    add(ib, "entry " + std::to_string(i) + " btkey " + hex(e.btkey) +
                                " but its child starts at " + hex(*childFirst));
                key = e.btkey;
            } else {
                if (blockTree) {
                    const auto e = pst::parseBbtEntry(layout_, page, i, ib).value();
                    key = e.bid;
                    blocks_.push_back(e);
                } else {
                    const auto e = pst::parseNbtEntry(layout_, page, i, ib).value();
                    key = e.nid;
                    nodes_.push_back(e);
                }
                if (lastKey_ && key <= *lastKey_)
                    add(ib,
                        "leaf key " + hex(key) + " not above the one before, " + hex(*lastKey_));
                lastKey_ = key;
            }
            if (i == 0)
                first = key;
        }
        return first;
    }

    void checkBlocks() {
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const pst::BbtEntry& e = blocks_[i];
            byKey_.emplace(pst::blockKey(e.bid), i);
            if (e.bid & 1)
                add(e.ib, "block id " + hex(e.bid) + " has bit 0 set");
            if ((e.bid & ~std::uint64_t{3}) >= header_.contents.nextBid)
                add(e.ib, "block id " + hex(e.bid) + " not below bidNextB");
            const std::uint64_t span = layout_.blockSpan(e.cb);
            if (e.ib % layout_.blockAlignment != 0 || !pst::rangeFits(e.ib, span, file_.size())) {
                add(e.ib, "block " + hex(e.bid) + " off its alignment or outside the file");
                continue;
            }
            used_.push_back({e.ib, span});
            if (e.cb > kScannedBlockMax)
                add(e.ib, "block " + hex(e.bid) + ": cb " + std::to_string(e.cb) +
                              " is more than whole-file scans take");
            const BlockCheck check = checkBlock(layout_, file_, e.ib, e.cb);
            if (!check.present || check.trailer.cb != e.cb || check.trailer.bid != e.bid) {
                add(e.ib, "block " + hex(e.bid) + ": trailer cb or bid differs from its entry");
                continue;
            }
            if (!check.sigMatches)
                add(e.ib, "block " + hex(e.bid) + ": wSig does not match");
            if (!check.crcMatches)
                add(e.ib, "block " + hex(e.bid) + ": dwCRC does not match");
            if (layout_.isUnicode4k())
                checkInflatedSize(e, check);
            if (e.bid & kInternalBit)
                parseInternal(i, check.stored);
        }
    }

    // A block stored as a zlib stream inflates to exactly cbInflated; any other keeps it at cb.
    void checkInflatedSize(const pst::BbtEntry& e, const BlockCheck& check) {
        const std::uint32_t cbInflated = check.trailer.cbInflated;
        inflated_[e.bid] = cbInflated;
        if (e.cbInflated != cbInflated)
            add(e.ib, "block " + hex(e.bid) + ": the block tree's cbInflated " +
                          std::to_string(e.cbInflated) + " is not the trailer's " +
                          std::to_string(cbInflated));
        if (!pst::startsWithZlibHeader(check.stored)) {
            if (cbInflated != e.cb)
                add(e.ib, "block " + hex(e.bid) + ": cbInflated " + std::to_string(cbInflated) +
                              " of a block stored as it is, with cb " + std::to_string(e.cb));
            return;
        }
        const pst::InflateResult inflated = pst::InflateBuffer(check.stored, cbInflated + 1u);
        if (!inflated.complete || inflated.bytes.size() != cbInflated)
            add(e.ib, "block " + hex(e.bid) + ": does not inflate to cbInflated " +
                          std::to_string(cbInflated));
    }

    // The bytes a data block gives its reader: inflated ones in the 4 KB layout.
    std::uint32_t dataSize(const pst::BbtEntry& e) const {
        const auto it = inflated_.find(e.bid);
        return it == inflated_.end() ? e.cb : it->second;
    }

    void parseInternal(std::size_t index, std::span<const std::uint8_t> stored) {
        const pst::BbtEntry& e = blocks_[index];
        Internal out;
        if (!stored.empty() && stored[0] == pst::kXBlockBtype) {
            auto x = pst::parseXBlock(layout_, stored, e.ib);
            if (!x || x->childrenCut) {
                add(e.ib, "XBLOCK " + hex(e.bid) + " cut short");
                return;
            }
            out = {x->btype, x->cLevel, x->lcbTotal, x->children, {}};
        } else if (stored.size() >= 4 && stored[0] == kSubnodeBtype) {
            const unsigned w = layout_.idWidth;
            const std::size_t headerSize = w == 4 ? 4 : 8;  // btype, cLevel, cEnt, padding
            out.btype = stored[0];
            out.cLevel = stored[1];
            const std::size_t count = pst::loadLe<std::uint16_t>(stored.data() + 2);
            const std::size_t entrySize = out.cLevel == 0 ? 3 * w : 2 * w;
            if (headerSize + count * entrySize > stored.size()) {
                add(e.ib, "SLBLOCK or SIBLOCK " + hex(e.bid) + " cut short");
                return;
            }
            auto id = [&](std::size_t at) {
                return w == 4 ? pst::loadLe<std::uint32_t>(stored.data() + at)
                              : pst::loadLe<std::uint64_t>(stored.data() + at);
            };
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t at = headerSize + k * entrySize;
                if (out.cLevel == 0)
                    out.slEntries.push_back({id(at), id(at + w), id(at + 2 * w), 0});
                else
                    out.children.push_back(id(at + w));
            }
        } else {
            add(e.ib, "internal block " + hex(e.bid) +
                          " is neither a data tree nor a sub-node "
                          "tree block");
            return;
        }
        internal_.emplace(index, std::move(out));
    }

    const pst::BbtEntry* find(std::uint64_t bid) const {
        const auto it = byKey_.find(pst::blockKey(bid));
        return it == byKey_.end() ? nullptr : &blocks_[it->second];
    }
    const Internal* internalOf(const pst::BbtEntry* e) const {
        if (e == nullptr)
            return nullptr;
        const auto it = internal_.find(static_cast<std::size_t>(e - blocks_.data()));
        return it == internal_.end() ? nullptr : &it->second;
    }

    // Counts a reference and says what it names; nullptr (and a finding) when nothing.
    const pst::BbtEntry* reference(std::uint64_t bid, std::uint64_t from, const std::string& by) {
        const pst::BbtEntry* e = find(bid);
        if (e == nullptr)
            add(from, by + " names block " + hex(bid) + ", which the block tree lacks");
        else
            ++references_[pst::blockKey(bid)];
        return e;
    }

    void checkReferences() {
        for (const pst::NbtEntry& n : nodes_) {
            const std::string by = "node " + hex(n.nid);
            if (n.bidData != 0)  // Outlook's files have nodes without data
                reference(n.bidData, 0, by);
            if (n.bidSub != 0) {
                const Internal* sub = internalOf(reference(n.bidSub, 0, by));
                if (find(n.bidSub) && (sub == nullptr || sub->btype != kSubnodeBtype))
                    add(0, by + ": bidSub " + hex(n.bidSub) + " is not a sub-node tree block");
            }
        }
        for (const auto& [index, block] : internal_)
            checkInternal(blocks_[index], block);
        for (const pst::BbtEntry& e : blocks_) {
            const std::uint32_t refs = references_[pst::blockKey(e.bid)];
            if (e.cRef != refs + 1)
                add(e.ib, "block " + hex(e.bid) + ": cRef " + std::to_string(e.cRef) + " but " +
                              std::to_string(refs) + " references");
        }
    }

    void checkInternal(const pst::BbtEntry& e, const Internal& block) {
        const std::string by = "block " + hex(e.bid);
        if (block.btype == pst::kXBlockBtype) {
            std::uint64_t total = 0;
            for (std::uint64_t child : block.children) {
                const pst::BbtEntry* c = reference(child, e.ib, by);
                if (c == nullptr)
                    continue;
                const Internal* x = internalOf(c);
                if (block.cLevel == pst::kXBlockLevel) {
                    if (c->bid & kInternalBit)
                        add(e.ib, by + ": XBLOCK child " + hex(child) + " is not a data block");
                    total += dataSize(*c);
                } else if (x == nullptr || x->btype != pst::kXBlockBtype ||
                           x->cLevel != pst::kXBlockLevel) {
                    add(e.ib, by + ": XXBLOCK child " + hex(child) + " is not an XBLOCK");
                } else {
                    total += x->lcbTotal;
                }
            }
            if (block.cLevel != pst::kXBlockLevel && block.cLevel != pst::kXXBlockLevel)
                add(e.ib, by + ": cLevel " + std::to_string(block.cLevel));
            else if (total != block.lcbTotal)
                add(e.ib, by + ": lcbTotal " + std::to_string(block.lcbTotal) + " but its " +
                              "children hold " + std::to_string(total));
            return;
        }
        std::optional<std::uint32_t> lastNid;
        for (const pst::NbtEntry& sl : block.slEntries) {
            // A nid has 32 bits; Outlook leaves other bytes in the rest of a wide field.
            const auto nid = static_cast<std::uint32_t>(sl.nid);
            if (lastNid && nid <= *lastNid)
                add(e.ib, by + ": SLBLOCK entries not sorted by nid");
            lastNid = nid;
            reference(sl.bidData, e.ib, by);
            if (sl.bidSub != 0) {
                const Internal* sub = internalOf(reference(sl.bidSub, e.ib, by));
                if (find(sl.bidSub) && (sub == nullptr || sub->btype != kSubnodeBtype))
                    add(e.ib, by + ": bidSub " + hex(sl.bidSub) + " is not a sub-node block");
            }
        }
        for (std::uint64_t child : block.children) {
            const Internal* sub = internalOf(reference(child, e.ib, by));
            if (find(child) && (sub == nullptr || sub->btype != kSubnodeBtype || sub->cLevel != 0))
                add(e.ib, by + ": SIBLOCK child " + hex(child) + " is not an SLBLOCK");
        }
    }

    const pst::Layout& layout_;
    std::span<const std::uint8_t> file_;
    const NdbValidatorOptions& options_;
    NdbReport& report_;
    pst::HeaderFields header_;
    std::unordered_set<std::uint64_t> visited_;
    std::optional<std::uint64_t> lastKey_;
    std::size_t pageCount_ = 0;
    std::vector<pst::BbtEntry> blocks_;
    std::unordered_map<std::uint64_t, std::uint32_t> inflated_;  // 4 KB layout: bid to cbInflated
    std::vector<pst::NbtEntry> nodes_;
    std::vector<UsedExtent> used_;
    std::unordered_map<std::uint64_t, std::size_t> byKey_;
    std::unordered_map<std::size_t, Internal> internal_;
    std::unordered_map<std::uint64_t, std::uint32_t> references_;
};

}  // namespace

std::string NdbReport::describe(std::size_t most) const {
    std::ostringstream out;
    for (std::size_t i = 0; i < findings.size() && i < most; ++i)
        out << hex(findings[i].offset) << ": " << findings[i].what << "\n";
    if (findings.size() > most)
        out << "... and " << findings.size() - most << " more\n";
    return out.str();
}

NdbReport validateNdb(const pst::Layout& layout, std::span<const std::uint8_t> file,
                      const NdbValidatorOptions& options) {
    NdbReport report;
    Validator(layout, file, options, report).run();
    return report;
}

const pst::Layout* layoutOfHeader(std::span<const std::uint8_t> file) {
    const auto wVer = pst::readLeAt<std::uint16_t>(file, 10);
    if (!wVer)
        return nullptr;
    for (const pst::Layout* layout :
         {&pst::Layout::ansi(), &pst::Layout::unicode(), &pst::Layout::unicode4k()})
        if (layout->header.wVer == *wVer || (layout->isAnsi() && *wVer == 15))
            return layout;
    return nullptr;
}

}  // namespace velmarq::test
