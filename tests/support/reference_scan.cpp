/*
 * Steps through the whole file for blocks and node entries, then builds block groups, a node tree
 * and an encoding guess from them. The pass fills the block lists and two entry lists; the file's
 * own block tree is then asked for blocks the pass found weakly or not at all; the node tree is
 * built from the entries and the blocks known by then; the guess reads the tree's data. The order
 * matters, since each step relies on what earlier ones left in the shared members. Blocks are
 * named by index into one growing list.
 */
#include "tests/support/reference_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <list>
#include <memory>
#include <unordered_set>

#include "pst/core/endian.h"
#include "pst/ndb/block_reader.h"
#include "pst/ndb/crc.h"
#include "pst/ndb/crypt.h"
#include "pst/scan/live_leaf_pages.h"

namespace velmarq::test {

namespace {

using pst::loadLe;

// One slot of a node leaf page. Slots with the same four values count as one entry wherever they
// were read, so sameSlot leaves the page fields out; those just rank candidates.
struct Entry {
    std::uint64_t nid, bidData, bidSub;
    std::uint32_t nidParent;
    // The page it was read from: the file's own node tree reaches it; its page id.
    bool pageLive = false;
    std::uint64_t pageBid = 0;
    bool sameSlot(const Entry& o) const {
        return nid == o.nid && bidData == o.bidData && bidSub == o.bidSub &&
               nidParent == o.nidParent;
    }
    // A page the file's own tree reaches wins whatever its id, so a live page 0x10 beats an
    // unreached page 0x90; between pages of equal standing the higher id wins. Equal pages are not
    // better than each other, which the sort in addGroup relies on.
    bool pageBetter(const Entry& o) const {
        return pageLive != o.pageLive ? pageLive : pageBid > o.pageBid;
    }
};

struct Node {
    std::uint64_t nid;
    std::uint32_t nidParent;
    int data = -1, sub = -1;  // index into blocks
    Node* parent = nullptr;
    std::vector<Node*> children;
};

class Reference {
  public:
    // The layout is held by reference and must outlive this object. A size that cannot be read
    // stays 0, and the pass then takes no step.
    Reference(const std::string& path, const pst::Layout& layout) : layout_(layout) {
        source_->open(path);
        fd_ = ::open(path.c_str(), O_RDONLY);
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0)
            size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~Reference() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    RefScan run() {
        RefScan out;
        if (fd_ < 0)
            return out;
        live_ = pst::NodeTreeLeafPages(*source_, layout_);
        pass();
        askBlockTree();
        buildTree();
        guess();
        // Heads stand in order of first acceptance, so ids known just from the block tree lookup
        // form the last groups.
        for (std::size_t i = 0; i < heads_.size(); ++i) {
            std::vector<RefBlock> group{blocks_[heads_[i]]};
            for (std::size_t c : chains_[i])
                group.push_back(blocks_[c]);
            out.blockGroups.push_back(group);
        }
        for (Node* n : top_)
            flatten(n, 0, out.tree);
        out.cryptGuess = guess_;
        return out;
    }

  private:
    // Bytes past the end of the file come back as zeros, so callers may index all n of them. The
    // pass needs this for its last windows, which can reach beyond the end.
    std::vector<std::uint8_t> readAt(std::uint64_t offset, std::size_t n) {
        std::vector<std::uint8_t> b(n, 0);
        if (offset < size_) {
            const auto got = ::pread(fd_, b.data(), n, static_cast<off_t>(offset));
            (void)got;  // short reads leave zeros
        }
        return b;
    }

    // A lookup clears bit 0 and keeps every bit; the first accepted block of that id.
    int find(std::uint64_t bid) const {
        if (bid == 0)
            return -1;
        const std::uint64_t key = bid & ~std::uint64_t{1};
        for (std::size_t i = 0; i < heads_.size(); ++i)
            if (blocks_[heads_[i]].bid == key)
                return static_cast<int>(heads_[i]);
        return -1;
    }

    // Keeps one group per exact block id: heads_[i] is the first copy, chains_[i] its
    // alternatives. The same place and size as the head is dropped. Copies accepted as A, B, C are
    // offered as A, C, B, because each newcomer goes to the front of the chain.
    void file(std::uint64_t bid, std::uint64_t ib, std::uint32_t cb, bool crcFails, bool sigFails) {
        for (std::size_t i = 0; i < heads_.size(); ++i) {
            const RefBlock& head = blocks_[heads_[i]];
            if (head.bid != bid)
                continue;
            if (head.ib == ib && head.cb == cb)
                return;
            blocks_.push_back({bid, ib, cb, crcFails, sigFails});
            // The newest copy goes right behind the first.
            chains_[i].insert(chains_[i].begin(), blocks_.size() - 1);
            return;
        }
        blocks_.push_back({bid, ib, cb, crcFails, sigFails});
        heads_.push_back(blocks_.size() - 1);
        chains_.emplace_back();
    }

    // Takes a block index as find returns it, not a block id. An index that heads no group gives
    // an empty list.
    std::vector<std::size_t> copiesOf(int head) const {
        for (std::size_t i = 0; i < heads_.size(); ++i)
            if (static_cast<int>(heads_[i]) == head)
                return chains_[i];
        return {};
    }

    void keepSlots(std::uint64_t pageStart) {
        const unsigned w = layout_.idWidth;
        const std::size_t slot = layout_.nbtEntrySize;
        const auto page = readAt(pageStart, slot * layout_.nbtLeafMax);
        const auto bidBytes = readAt(pageStart + layout_.page.bid, w);
        const std::uint64_t pageBid = w == 8 ? loadLe<std::uint64_t>(bidBytes.data())
                                             : loadLe<std::uint32_t>(bidBytes.data());
        // The page's own entry count is not consulted: slots up to the layout's maximum are read,
        // so entries lying past the count are picked up too, until a slot with neither node id nor
        // data id ends the page.
        for (std::size_t i = 0; i < layout_.nbtLeafMax; ++i) {
            const std::uint8_t* s = page.data() + i * slot;
            Entry e{};
            // With 8-byte ids the four fields lie at 0, 8, 16 and 24 in the slot, with 4-byte ids
            // at 0, 4, 8 and 12; the parent is 32 bits wide in both.
            e.nid = w == 8 ? loadLe<std::uint64_t>(s) : loadLe<std::uint32_t>(s);
            e.bidData = w == 8 ? loadLe<std::uint64_t>(s + 8) : loadLe<std::uint32_t>(s + 4);
            e.bidSub = w == 8 ? loadLe<std::uint64_t>(s + 16) : loadLe<std::uint32_t>(s + 8);
            e.nidParent = loadLe<std::uint32_t>(s + 3 * w);
            if (e.nid == 0 && e.bidData == 0)
                break;
            // One value repeated in all four fields is no entry. It is skipped instead of ending
            // the page, so the slots behind it still count.
            if (e.nid != 0 && e.nid == e.bidData && e.nid == e.bidSub && e.nid == e.nidParent)
                continue;
            e.pageLive = live_.contains(pageStart);
            e.pageBid = pageBid;
            // A repeated entry is dropped; the one kept takes the better page.
            auto& seen = e.nidParent != 0 ? seenWithParent_ : seenParentless_;
            auto& kept = e.nidParent != 0 ? withParent_ : parentless_;
            // The seen and kept lists grow together, so a position in one is valid in the other.
            // Seen entries stay as read, while a kept one may have its parent cleared below;
            // comparing with the kept list would miss the repeat of an entry that names itself as
            // parent.
            const auto again = std::find_if(seen.begin(), seen.end(),
                                            [&](const Entry& o) { return o.sameSlot(e); });
            if (again != seen.end()) {
                Entry& first = kept[static_cast<std::size_t>(again - seen.begin())];
                if (e.pageBetter(first)) {
                    first.pageLive = e.pageLive;
                    first.pageBid = e.pageBid;
                }
                continue;
            }
            seen.push_back(e);
            if (e.nidParent != 0) {
                // A node that is its own parent goes to the top level. It stays in the list with
                // parents, so it is added in id order among them and others can be placed below
                // it.
                if (e.nidParent == e.nid)
                    e.nidParent = 0;
                withParent_.push_back(e);
            } else {
                parentless_.push_back(e);
            }
        }
    }

    // Takes the bytes at t, found at file offset trailerAt, as a block trailer and files the block
    // in front of it if the checksum or the signature supports that.
    void tryBlock(std::uint64_t trailerAt, const std::uint8_t* t) {
        const auto& tr = layout_.trailer;
        const std::uint32_t cb = loadLe<std::uint16_t>(t + tr.cb);
        const std::uint16_t wSig = loadLe<std::uint16_t>(t + tr.wSig);
        const std::uint32_t crc = loadLe<std::uint32_t>(t + tr.dwCrc);
        const std::uint64_t bid = layout_.idWidth == 8 ? loadLe<std::uint64_t>(t + tr.bid)
                                                       : loadLe<std::uint32_t>(t + tr.bid);
        if (bid == 0 || cb < 16 || cb > 8180)
            return;
        std::uint64_t start = 0;
        // The data starts on an aligned offset and padding may lie between it and the trailer,
        // hence the rounding down. With an alignment of 64, a trailer at 0x4870 and 100 bytes of
        // data, 0x4870 - 100 = 0x480C gives a start of 0x4800. A trailer too close to the file's
        // start leaves 0, which is refused next.
        if (trailerAt > cb)
            start = (trailerAt - cb) / layout_.blockAlignment * layout_.blockAlignment;
        if (start == 0 || start >= size_ || start + cb > size_)
            return;
        const auto data = readAt(start, cb);
        const bool crcOk = pst::ComputePstCrc(data) == crc;
        // The signature folds the low 32 bits of offset and id into 16, so it ties the block to
        // its place: a block copied elsewhere can keep a valid CRC while its signature fails.
        const std::uint32_t x = static_cast<std::uint32_t>(start) ^ static_cast<std::uint32_t>(bid);
        const bool sigOk = static_cast<std::uint16_t>((x >> 16) ^ x) == wSig;
        // A zero signature is taken only on both proofs.
        if (wSig == 0 ? crcOk && sigOk : crcOk || sigOk)
            file(bid, start, cb, !crcOk, !sigOk);
    }

    void pass() {
        const bool k4 = layout_.isUnicode4k();
        // The first 16-byte window ends at 0x4800. Leaf pages are recognised by fixed bytes near
        // their end, and the page start is counted back from there; other windows are tried as
        // block trailers.
        for (std::uint64_t o = 0x47F0; o <= size_; o += 16) {
            const auto w = readAt(o, k4 ? 32 : 16);
            if (layout_.isAnsi()) {
                if (w[1] == 0x1F && w[2] == 0x10 && w[3] == 0 && w[4] == 0x81 && w[5] == 0x81 &&
                    w[0] <= 0x1F) {
                    keepSlots(o - 496);
                    continue;
                }
                // The trailer here is the last 12 bytes of the window, so it still ends on a
                // 16-byte boundary.
                tryBlock(o + 4, w.data() + 4);
            } else if (k4) {
                if (static_cast<std::int8_t>(w[8]) <= 0x7E && w[10] == 0x7E && w[12] == 0x20 &&
                    w[14] == 0 && w[24] == 0x81 && w[25] == 0x81) {
                    keepSlots(o - 4048);
                    continue;
                }
                tryBlock(o + 8, w.data() + 8);
            } else {
                if (w[0] == 0x81 && w[1] == 0x81) {
                    const auto h = readAt(o - 16, 16);
                    if (static_cast<std::int8_t>(h[8]) <= 15 && h[9] == 15 && h[10] == 0x20 &&
                        h[11] == 0)
                        keepSlots(o - 496);
                    // Reached for a leaf page and for other windows starting with this pair alike,
                    // so none of them is tried as a block. The two branches above do try a window
                    // that fails their leaf test.
                    continue;
                }
                tryBlock(o, w.data());
            }
        }
    }

    // The first record of nid in pre-order, walking the whole tree.
    Node* preorderFind(std::uint64_t nid) {
        // Children and top nodes are pushed in reverse, so the first one is popped first and the
        // walk is in pre-order.
        std::vector<Node*> stack(top_.rbegin(), top_.rend());
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            if (n->nid == nid)
                return n;
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
                stack.push_back(*it);
        }
        return nullptr;
    }

    // Finds the node to link below; null, for no parent or one not in the tree, means the top
    // level. Hits are remembered, latest first, and win over a new walk, so once an id has been
    // found its later records are not chosen here. Misses are not remembered, since the parent may
    // still be added.
    Node* parentFor(std::uint32_t nidParent) {
        if (nidParent == 0)
            return nullptr;
        for (Node* c : cache_)
            if (c->nid == nidParent)
                return c;
        Node* found = preorderFind(nidParent);
        if (found)
            cache_.push_front(found);
        return found;
    }

    Node* make(const Entry& e, int data) {
        nodes_.push_back(std::make_unique<Node>());
        Node* n = nodes_.back().get();
        n->nid = e.nid;
        n->nidParent = e.nidParent;
        n->data = data;
        // The sub block is the first accepted copy, whereas data may be an alternative that
        // addGroup ranked higher.
        n->sub = e.bidSub ? find(e.bidSub) : -1;
        return n;
    }

    void link(Node* n, Node* parent) {
        n->parent = parent;
        (parent ? parent->children : top_).push_back(n);
    }

    // Of the candidates of one node id only the best gives a record: a block whose CRC holds, then
    // the higher block id, then a copy whose signature is the one of its place, then the first.
    void addGroup(const std::vector<Entry>& sameNid) {
        struct Ranked {
            Entry e;
            int data;
            bool crcOk;
            std::uint64_t key;
            bool sigOk;
        };
        std::vector<Ranked> recs;
        for (const Entry& e : sameNid) {
            // An entry whose data block is unknown is no candidate. If none is left the node gets
            // no record, and entries naming it as parent go to the top level.
            const int data = find(e.bidData);
            if (data < 0)
                continue;
            const std::uint64_t key = e.bidData & ~std::uint64_t{1};
            const RefBlock& first = blocks_[static_cast<std::size_t>(data)];
            recs.push_back({e, data, !first.crcFails, key, !first.sigFails});
            for (std::size_t copy : copiesOf(data))
                recs.push_back({e, static_cast<int>(copy), !blocks_[copy].crcFails, key,
                                !blocks_[copy].sigFails});
        }
        auto better = [](const Ranked& a, const Ranked& b) {
            // A block 0x24 with a good CRC beats a block 0x40 with a bad one; with equal CRC
            // results 0x40 wins. The page decides last, and the stable sort leaves full ties in
            // the order collected: entry by entry, first copy before its alternatives.
            if (a.crcOk != b.crcOk)
                return a.crcOk;
            if (a.key != b.key)
                return a.key > b.key;
            if (a.sigOk != b.sigOk)
                return a.sigOk;
            return a.e.pageBetter(b.e);
        };
        std::stable_sort(recs.begin(), recs.end(), better);
        if (recs.empty())
            return;
        const Ranked best = recs.front();
        Node* parent = parentFor(best.e.nidParent);
        const bool addedAhead = std::find(early_.begin(), early_.end(), best.e.nid) != early_.end();
        // A node added ahead is not added again below a record of its own id.
        for (Node* p = parent; addedAhead && p; p = p->parent)
            if (p->nid == best.e.nid)
                return;
        link(make(best.e, best.data), parent);
    }

    std::vector<Entry> entriesOf(const std::vector<Entry>& list, std::uint64_t nid) const {
        std::vector<Entry> out;
        for (const Entry& e : list)
            if (e.nid == nid)
                out.push_back(e);
        return out;
    }

    // Blocks named by an entry whose every copy was taken on its CRC alone, or that have none:
    // where the file's own block tree puts them, when it is of a size the pass takes, is one
    // more copy (both proofs counted as failing).
    void askBlockTree() {
        const std::optional<pst::PstHeader> header = pst::ReadFileHeader(*source_, layout_);
        std::vector<std::uint64_t> asked;
        std::vector<pst::BbtEntry> found;
        auto ask = [&](std::uint64_t bid) {
            const std::uint64_t key = bid & ~std::uint64_t{1};
            if (bid == 0)
                return;
            // One copy with a matching signature is enough to leave the block tree unasked. The
            // index 0 and up from find is a head, so copiesOf gives the rest of the group.
            std::vector<const RefBlock*> copies;
            if (const int head = find(bid); head >= 0) {
                copies.push_back(&blocks_[static_cast<std::size_t>(head)]);
                for (std::size_t c : copiesOf(head))
                    copies.push_back(&blocks_[c]);
            }
            for (const RefBlock* b : copies)
                if (!b->sigFails)
                    return;
            // At most 65536 different ids are looked up, each once, and none without a readable
            // header.
            if (!header || asked.size() >= (1u << 16) ||
                std::find(asked.begin(), asked.end(), key) != asked.end())
                return;
            asked.push_back(key);
            const auto e = pst::FindInBlockTree(*source_, layout_, header->bbtRootIb, bid);
            // The offset is checked against the size before the subtraction, so neither side can
            // wrap on a huge offset. A place already among the copies adds nothing and is left out
            // below.
            if (!e || e->cb < 16 || e->cb > layout_.maxReadableBlock() || e->ib > size_ ||
                size_ - e->ib < e->cb)
                return;
            for (const RefBlock* b : copies)
                if (b->ib == e->ib)
                    return;
            found.push_back(*e);
        };
        for (const auto* list : {&withParent_, &parentless_})
            for (const Entry& e : *list) {
                ask(e.bidData);
                ask(e.bidSub);
            }
        // Filed after all questions, so the answers rest on what the pass took. Marked as failing
        // both proofs, such a copy loses in addGroup to a candidate whose CRC holds.
        for (const pst::BbtEntry& e : found)
            file(e.bid, e.ib, e.cb, true, true);
    }

    void buildTree() {
        auto byNid = [](const Entry& a, const Entry& b) { return a.nid < b.nid; };
        std::stable_sort(withParent_.begin(), withParent_.end(), byNid);
        std::stable_sort(parentless_.begin(), parentless_.end(), byNid);
        // Entries go in by node id, so a parent with a higher id is added ahead, one level up.
        // Take 0x21 below 0x42, 0x42 below 0x62, and 0x62 its own parent, all with known blocks.
        // 0x21 pulls in 0x42 at the top level and goes below it; 0x42 then pulls in 0x62 and gets
        // a second record below that; 0x62 gets a second top-level record at its turn.
        for (std::size_t i = 0; i < withParent_.size(); ++i) {
            const Entry e = withParent_[i];
            Node* parent = e.nidParent ? preorderFind(e.nidParent) : nullptr;
            if (find(e.bidData) >= 0 && !parent && e.nidParent != 0 &&
                std::find(early_.begin(), early_.end(), e.nidParent) == early_.end()) {
                bool added = false;
                for (const Entry& p : withParent_)
                    added |= p.nid == e.nidParent && find(p.bidData) >= 0;
                if (added) {
                    addGroup(entriesOf(withParent_, e.nidParent));
                    // Noted after the group is added, so the check in addGroup for nodes added
                    // ahead does not apply to this first record.
                    early_.push_back(e.nidParent);
                }
            }
            // The last entry of its node id adds the node's records.
            if (i + 1 == withParent_.size() || withParent_[i + 1].nid != e.nid)
                addGroup(entriesOf(withParent_, e.nid));
        }
        // These come last and at the top level, so no entry with a parent ends up below a record
        // added here.
        for (std::size_t i = 0; i < parentless_.size(); ++i)
            if (i + 1 == parentless_.size() || parentless_[i + 1].nid != parentless_[i].nid)
                addGroup(entriesOf(parentless_, parentless_[i].nid));
    }

    // Reads up to b[13], so the caller must supply at least 14 bytes.
    static bool heapShape(const std::uint8_t* b, const std::array<std::uint8_t, 6>& s) {
        return b[2] == s[0] && b[3] == s[1] && b[4] == s[2] && b[5] == s[3] && b[12] == s[4] &&
               b[13] == s[5];
    }

    void guess() {
        const std::array<std::uint8_t, 6> plainPc{0xEC, 0xBC, 0x20, 0x00, 0xB5, 0x02};
        const std::array<std::uint8_t, 6> plainTc{0xEC, 0x7C, 0x40, 0x00, 0xB5, 0x04};
        const std::array<std::uint8_t, 6> permPc{0xFF, 0x93, 0x4C, 0x41, 0xA6, 0x13};
        const std::array<std::uint8_t, 6> permTc{0xFF, 0x1C, 0xAA, 0x41, 0xA6, 0xA8};
        int n0 = 0, n1 = 0, n2 = 0, total = 0;
        // Pre-order over records, skipping the children of records that have data.
        std::vector<Node*> order;
        std::vector<Node*> stack(top_.rbegin(), top_.rend());
        std::size_t skipLeading = 0;
        while (skipLeading < top_.size() && top_[skipLeading]->data < 0 &&
               top_[skipLeading]->children.empty())
            ++skipLeading;
        stack.assign(top_.rbegin(), top_.rend() - static_cast<std::ptrdiff_t>(skipLeading));
        // Stops after five recognised blocks. A block matching no shape is not counted, so the
        // walk goes on past it.
        while (!stack.empty() && total < 5) {
            Node* n = stack.back();
            stack.pop_back();
            if (n->data < 0) {
                for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
                    stack.push_back(*it);
                continue;
            }
            const RefBlock& b = blocks_[static_cast<std::size_t>(n->data)];
            const auto head = readAt(b.ib, 16);
            if (heapShape(head.data(), plainPc) || heapShape(head.data(), plainTc)) {
                ++n0, ++total;
            } else if (heapShape(head.data(), permPc) || heapShape(head.data(), permTc)) {
                ++n1, ++total;
            } else if (b.cb >= 14) {
                auto all = readAt(b.ib, b.cb);
                // The low 32 bits of the block id are the key, and the block is decoded whole
                // before its first bytes are compared.
                pst::DecodeCyclic(all, static_cast<std::uint32_t>(b.bid));
                if (heapShape(all.data(), plainPc) || heapShape(all.data(), plainTc))
                    ++n2, ++total;
            }
        }
        // A method must beat both others outright; counts of 1, 2 and 2 are a tie and give 0.
        guess_ = n0 > n1 && n0 > n2 ? 0 : n1 > n0 && n1 > n2 ? 1 : n2 > n0 && n2 > n1 ? 2 : 0;
        // With no evidence at all, the header's encoding byte (when it is a known one).
        if (total == 0) {
            const auto word = readAt(layout_.header.cryptMethod, 1);
            guess_ = word[0] <= 2 ? word[0] : 0;
        }
    }

    // Emits a node before its children, one level deeper each time, and copies the blocks, so the
    // result does not depend on this object's lists.
    void flatten(Node* n, int depth, std::vector<RefNode>& out) const {
        RefNode r{n->nid, n->nidParent, depth, n->data >= 0, {}, n->sub >= 0, {}};
        if (n->data >= 0)
            r.data = blocks_[static_cast<std::size_t>(n->data)];
        if (n->sub >= 0)
            r.sub = blocks_[static_cast<std::size_t>(n->sub)];
        out.push_back(r);
        for (Node* c : n->children)
            flatten(c, depth + 1, out);
    }

    const pst::Layout& layout_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::vector<RefBlock> blocks_;
    // Parallel lists of indices into blocks_, which stay valid when that vector grows and moves
    // its elements.
    std::vector<std::size_t> heads_;
    std::vector<std::vector<std::size_t>> chains_;
    std::vector<Entry> seenWithParent_, seenParentless_, withParent_, parentless_;
    std::vector<std::uint64_t> early_;
    std::list<Node*> cache_;
    // Owns the nodes; the raw pointers in the tree and the cache stay valid because each node has
    // its own allocation.
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Node*> top_;
    std::uint8_t guess_ = 0;
    std::unique_ptr<platform::SourceFile> source_ = platform::MakeSourceFile();
    std::unordered_set<std::uint64_t> live_;
};

}  // namespace

RefScan referenceScan(const std::string& path, const pst::Layout& layout) {
    return Reference(path, layout).run();
}

}  // namespace velmarq::test
