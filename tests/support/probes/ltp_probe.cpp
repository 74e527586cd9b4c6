// Probes of the readers above block access: the sub-node tree reader, the heap parser over a
// scanned file's nodes, and the heap parser over bytes alone (what the fuzz target feeds it).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pst/detect/format_detection.h"
#include "pst/item/item_dump.h"
#include "pst/item/node_decoder.h"
#include "pst/ltp/heap_parser.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ltp/node_data.h"
#include "pst/scan/normal_scan.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

namespace {

// Node records probed per file: enough to reach every structure of the sample files while a
// sanitized sweep of thousands of damaged files stays short.
constexpr std::size_t kRecordsProbed = 300;
// Sub-nodes of one node decoded as contexts of their own.
constexpr std::uint32_t kSubnodesProbed = 16;
// A small cap, so that the sweep also runs into it.
constexpr std::uint64_t kProbeCap = 64ull << 20;

// A file scanned as a recovery scans it.
struct ScannedInput {
    std::string path;
    std::size_t hash = 0;
    std::unique_ptr<pst::PstScanIndex> index;
    platform::SourceFile file;
    bool ok = false;

    explicit ScannedInput(const ProbeInput& input, std::size_t bytesHash)
        : path(input.path), hash(bytesHash) {
        platform::StopToken stop;
        const auto detected = pst::DetectPstFormat(input.path, stop, nullptr);
        const pst::Layout* layout = pst::Layout::forKind(detected.kind, detected.unicode4kPages);
        index = std::make_unique<pst::PstScanIndex>(layout ? *layout : pst::Layout::unicode());
        pst::BuildScanIndex(input.path, *index, stop, nullptr, {1, 64 * 1024});
        ok = file.open(input.path);
    }
};

// The sub-node and heap probes run one after the other on each damaged file: the second reuses
// the first's scan. Keyed by path and contents, so that a new file never meets an old scan.
ScannedInput& scanned(const ProbeInput& input) {
    static std::unique_ptr<ScannedInput> last;
    const std::size_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(input.bytes.data()), input.bytes.size()));
    if (!last || last->path != input.path || last->hash != hash)
        last = std::make_unique<ScannedInput>(input, hash);
    return *last;
}

void checkList(const pst::PstIndex& index, const pst::SubnodeList& list, const char* scope,
               std::uint64_t where, ProbeReport& report) {
    if (list.size() > pst::SubnodeList::kMaxEntries)
        report.fail(scope, "more entries than the cap", where);
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const pst::SubnodeEntry& e = list[i];
        if (e.dataBlock >= index.blocks().size())
            report.fail(scope, "an entry without a data block of the index", where);
        if (e.subnodeBlock != pst::kNoBlock && e.subnodeBlock >= index.blocks().size())
            report.fail(scope, "a sub-node block handle outside the index", where);
        if (e.subtreeEnd <= i || e.subtreeEnd > list.size())
            report.fail(scope, "a subtree that does not follow its entry", where);
        if (e.parent != pst::SubnodeList::kTopLevel &&
            (e.parent >= i || list[e.parent].subtreeEnd < e.subtreeEnd))
            report.fail(scope, "an entry outside its parent's subtree", where);
        const auto found = list.find(e.nid, e.parent);
        if (!found || list[found->index].nid != e.nid)
            report.fail(scope, "an entry its own nid does not find", where);
    }
}

// What any successful decode must look like, whatever the bytes were.
void checkProperties(const pst::NodeProperties& p, std::size_t subnodes, std::uint64_t cap,
                     const char* scope, std::uint64_t where, ProbeReport& report) {
    if (p.kind == pst::ContextKind::Property && p.rows.size() != 1)
        report.fail(scope, "a property context of other than one row", where);
    std::uint64_t bytes = 0;
    for (const pst::PropertyRow& row : p.rows) {
        if (p.kind == pst::ContextKind::Table && row.cells.size() > p.columns.size())
            report.fail(scope, "a row with more cells than columns", where);
        for (const pst::PropertyCell& c : row.cells) {
            bytes += c.value.size();
            if (c.state != pst::ValueState::Present && !c.value.empty() && !c.object)
                report.fail(scope, "a value on a cell that has none", where);
            if (c.object && c.object->entry && *c.object->entry >= subnodes)
                report.fail(scope, "an object naming an entry outside the list", where);
            if (c.named && c.storedId < pst::kFirstNamedId)
                report.fail(scope, "a name on an id below 0x8000", where);
        }
    }
    if (bytes > cap)
        report.fail(scope, "values beyond the work cap", where);
}

}  // namespace

void probeSubnodeLists(const ProbeInput& input, ProbeReport& report) {
    ScannedInput& s = scanned(input);
    if (!s.ok)
        return;
    pst::BlockReader reader(s.file, *s.index);
    const pst::NodeTree& tree = s.index->nodes();
    std::size_t probed = 0;
    for (pst::NodeIndex i = tree.first(); i != pst::kNoNode && probed < kRecordsProbed;
         i = tree.nextInPreorder(i)) {
        const pst::NodeRecord& n = tree[i];
        if (n.subnodeBlock == pst::kNoBlock)
            continue;
        ++probed;
        const std::uint64_t where = s.index->block(n.subnodeBlock).ib;
        auto list = pst::ReadSubnodeList(reader, n.subnodeBlock);
        if (list) {
            checkList(*s.index, *list, "ReadSubnodeList", where, report);
            if (!list->empty()) {
                auto own = pst::FindSubnodeList(reader, n.subnodeBlock, (*list)[0].nid);
                if (own && own->size() >= list->size())
                    report.fail("FindSubnodeList", "a sub-node's list as large as the node's",
                                where);
            }
        }
        if (auto direct = pst::ReadSubnodeListDirect(reader, n.subnodeBlock))
            checkList(*s.index, *direct, "ReadSubnodeListDirect", where, report);
    }
}

void probeHeapNodes(const ProbeInput& input, ProbeReport& report) {
    ScannedInput& s = scanned(input);
    if (!s.ok)
        return;
    pst::BlockReader reader(s.file, *s.index);
    const auto map = pst::PrepareNameToIdMap(reader, *s.index, pst::ScanProcedure::Normal);
    if (map.map && map.map->size() > 0x8000)
        report.fail("name-to-id map", "more entries than ids", 0);
    pst::DecodeOptions options;
    options.maxBytesPerNode = kProbeCap;
    const pst::NodeTree& tree = s.index->nodes();
    std::size_t probed = 0;
    for (pst::NodeIndex i = tree.first(); i != pst::kNoNode && probed < kRecordsProbed;
         i = tree.nextInPreorder(i), ++probed) {
        const pst::NodeRecord& n = tree[i];
        if (n.dataBlock == pst::kNoBlock)
            continue;
        pst::SubnodeList subs;
        if (n.subnodeBlock != pst::kNoBlock)
            if (auto l = pst::ReadSubnodeList(reader, n.subnodeBlock))
                subs = std::move(*l);
        const std::uint64_t where = s.index->block(n.dataBlock).ib;
        // The two readers share the parser: each takes every other record, which keeps a
        // sanitized sweep short and still reaches both.
        if (probed % 2 == 0) {
            if (auto p = pst::ReadNodeData(reader, n.dataBlock, subs, options))
                checkProperties(*p, subs.size(), kProbeCap, "ReadNodeData", where, report);
        } else if (auto p = pst::ReadHeapOnNode(reader, n.dataBlock, subs, options)) {
            checkProperties(*p, subs.size(), kProbeCap, "ReadHeapOnNode", where, report);
        }
        // Sub-nodes that hold contexts of their own (attachments, tables), each in its scope.
        for (std::uint32_t e = 0; e < subs.size() && e < kSubnodesProbed; ++e)
            if (auto p = pst::ReadNodeData(reader, subs[e].dataBlock, subs, options, e))
                checkProperties(*p, subs.size(), kProbeCap, "ReadNodeData (sub-node)", where,
                                report);
    }
}

namespace {

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// Embedded levels below an item, and whether every attachment's count matches its content.
std::uint32_t checkItem(const pst::DecodedItem& item, std::uint64_t where, ProbeReport& report) {
    std::uint32_t deepest = 0;
    for (const pst::AttachmentRecord& a : item.pAttachments) {
        if (a.pbData && a.pbData->size() != a.cbData)
            report.fail("DecodeTreeNode", "an attachment whose count is not its content", where);
        if (a.pEmbeddedMessage)
            deepest = std::max(deepest, 1 + checkItem(*a.pEmbeddedMessage, where, report));
    }
    return deepest;
}

}  // namespace

void probeItemDecoding(const ProbeInput& input, ProbeReport& report) {
    ScannedInput& s = scanned(input);
    if (!s.ok)
        return;
    pst::BlockReader reader(s.file, *s.index);
    pst::PrepareNameToIdMap(reader, *s.index, pst::ScanProcedure::Normal);
    pst::ItemDecodeSettings settings;
    settings.options.maxBytesPerNode = kProbeCap;
    const pst::NodeTree& tree = s.index->nodes();
    std::size_t probed = 0;
    for (pst::NodeIndex i = tree.first(); i != pst::kNoNode && probed < kRecordsProbed;
         i = tree.nextInPreorder(i), ++probed) {
        const pst::NodeRecord& n = tree[i];
        // Both procedures' profiles over the one index: each takes every other record.
        settings.profile = {!s.index->layout().isAnsi(), probed % 2 == 1};
        auto item = pst::DecodeTreeNode(reader, n, settings);
        if (!item)
            continue;
        const std::uint64_t where = n.nid;
        if (checkItem(*item, where, report) > settings.maxEmbeddedDepth)
            report.fail("DecodeTreeNode", "embedded messages deeper than the bound", where);
        if (!validUtf8(pst::DumpDecodedItem(*item)))
            report.fail("DecodeTreeNode", "text that is not UTF-8", where);
    }
}

namespace {

// Sub-nodes and blocks cut from the input itself: nid n is the bytes from n % size, n / 256 % 4096
// long, so that the bytes choose what their HNIDs find.
class SlicedValues final : public pst::ValueSource {
  public:
    explicit SlicedValues(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<Located> findSubnode(std::uint32_t nid) override {
        if (bytes_.empty() || nid % 3 == 0)
            return std::nullopt;
        return Located{nid % 7, nid % 5 == 0};
    }
    pst::Expected<pst::SubnodeValue> subnodeData(std::uint32_t nid,
                                                 std::uint32_t rowSize) override {
        if (!findSubnode(nid))
            return pst::ParseError{pst::ErrorCode::SubnodeMissing, 0, nid, 0};
        auto slice = cut(nid);
        if (rowSize)
            slice.resize(slice.size() - slice.size() % rowSize);
        return pst::SubnodeValue{std::make_shared<std::vector<std::uint8_t>>(slice), nid % 11 == 0};
    }
    std::optional<std::vector<std::uint8_t>> blockBytes(std::uint64_t bid) override {
        if (bytes_.empty() || bid % 2)
            return std::nullopt;
        return cut(static_cast<std::uint32_t>(bid));
    }

  private:
    std::vector<std::uint8_t> cut(std::uint32_t nid) const {
        const std::size_t from = nid % bytes_.size();
        const std::size_t length = std::min<std::size_t>(nid / 256 % 4096, bytes_.size() - from);
        return {bytes_.begin() + from, bytes_.begin() + from + length};
    }
    std::span<const std::uint8_t> bytes_;
};

}  // namespace

void probeHeapBytes(const ProbeInput& input, ProbeReport& report) {
    // Heaps are at most a few megabytes; a whole file read as one gains nothing past its start.
    const auto bytes = input.bytes.first(std::min<std::size_t>(input.bytes.size(), 64 << 10));
    if (bytes.empty())
        return;
    // The first byte says how many pages the rest is cut into, and the layout's row index.
    const std::size_t count = 1 + bytes[0] % 16;
    const auto rest = bytes.subspan(1);
    std::vector<pst::HeapPage> pages(count);
    const std::size_t per = (rest.size() + count - 1) / count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = std::min(rest.size(), i * per);
        const std::size_t to = std::min(rest.size(), from + per);
        pages[i].bytes.assign(rest.begin() + from, rest.begin() + to);
    }
    pst::HeapParseSettings settings;
    settings.rowIndexEntrySize = bytes[0] & 0x80 ? 2 : 4;
    settings.options.useCellExistenceBitmap = (bytes[0] & 0x40) == 0;
    settings.options.skipAttachmentData = (bytes[0] & 0x20) != 0;
    settings.options.maxBytesPerNode = 1 << 20;
    // The same bytes as a name-to-id map's streams.
    settings.names = std::make_shared<const pst::NameToIdMap>(pst::NameToIdMap::build(rest, rest));
    if (settings.names->size() > 0x8000)
        report.fail("NameToIdMap::build", "more entries than ids", 0);
    SlicedValues values(rest);
    pst::WorkBudget budget(settings.options.maxBytesPerNode);
    if (auto p = pst::parseHeapNode(pages, values, settings, budget))
        checkProperties(*p, 7, settings.options.maxBytesPerNode, "parseHeapNode", 0, report);
    if (budget.used() > budget.limit())
        report.fail("parseHeapNode", "more bytes taken than the cap", 0);
}

}  // namespace velmarq::test
