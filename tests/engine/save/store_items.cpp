/*
 * Scans a PST with either scanner, loads its tree through the engine and reduces every item that
 * decodes again to a SeenItem that two stores can be compared by. ScannedPst owns the index its
 * scan fills and hands it to the engine that belongs to that kind of scan. ReadStore runs the tree
 * load first, because the sink filled there supplies both the folder tree and the handles it then
 * decodes one by one. Kind, subject and placement come from the listing; recipients, attachments
 * and embedded messages come from the second decode. Recipients and attachments are sorted, so
 * their stored order does not affect a comparison.
 */
#include "tests/engine/save/store_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "engine/core/listed_row.h"
#include "engine/core/lost_and_found.h"
#include "engine/core/one_item_decode.h"
#include "engine/core/temp_attachment_files.h"
#include "engine/load/ipm_subtree.h"
#include "engine/write/store_folders.h"
#include "platform/source_file.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/support/sha256.h"

namespace velmarq::engine::test {
namespace {

// The usual node id of the mail root, which counts as the root when the store names none.
constexpr std::uint64_t kUsualMailRoot = 0x8022;
// Deeper folder chains or embedded messages than this are taken as damage.
constexpr int kMostDepth = 64;

// Remembers every folder announced and the folder each listed item was placed in.
class PlacingSink : public RecordingSink {
  public:
    TreeItem AddFolderUnicode(const FolderAnnouncement& folder) override {
        // The base sink runs first because the tree item it returns is the key the announcement is
        // remembered under.
        return remember(folder, RecordingSink::AddFolderUnicode(folder));
    }
    TreeItem AddFolderAnsi(const FolderAnnouncement& folder) override {
        return remember(folder, RecordingSink::AddFolderAnsi(folder));
    }
    void SelectFolder(TreeItem folder) override {
        selected_ = folder;
        RecordingSink::SelectFolder(folder);
    }
    void ItemDone(const ItemDoneRecord& item) override {
        // Adds one entry per call, so ReadStore can use an item's index in the listing here too.
        // An item reported before any SelectFolder is placed in tree item 0.
        placedIn.push_back(selected_);
        RecordingSink::ItemDone(item);
    }

    // Each announcement carries its parent's tree item, the link pathOf climbs. A second
    // announcement for the same tree item would not replace the first.
    std::map<TreeItem, FolderAnnouncement> announced;
    std::vector<TreeItem> placedIn;  // by item, in listing order

  private:
    TreeItem remember(const FolderAnnouncement& folder, TreeItem made) {
        announced.emplace(made, folder);
        return made;
    }
    TreeItem selected_ = 0;
};

// The folder's path below the mail root, system names left out.
std::string pathOf(const PlacingSink& sink, TreeItem folder, std::uint64_t mailRoot) {
    // The pointers refer to entries of the sink's map, so they hold only while the sink is
    // unchanged. The climb ends at the first tree item that was never announced; the depth limit
    // also ends a loop of parents.
    std::vector<const pst::FolderMapNode*> chain;
    for (int depth = 0; depth < kMostDepth; ++depth) {
        const auto it = sink.announced.find(folder);
        if (it == sink.announced.end())
            break;
        chain.insert(chain.begin(), &it->second.folder);
        folder = it->second.parentTreeItem;
    }
    // With the chain Store, Root, Inbox, Work and Root as the mail root, start becomes 2 and the
    // path is "Inbox/Work". A folder that does not lie below the mail root keeps its whole chain,
    // and the mail root itself gets an empty path.
    std::size_t start = 0;
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (chain[i]->nNodeId == mailRoot)
            start = i + 1;
    std::string path;
    for (std::size_t i = start; i < chain.size(); ++i) {
        if (IsSystemFolderName(chain[i]->szName))
            continue;
        path += (path.empty() ? "" : "/") + chain[i]->szName;
    }
    return path;
}

// Declared ahead because it and seenOf call each other, once for each level of embedded messages.
std::vector<SeenItem> seenOfAttachments(const pst::DecodedItem& item, SeenItem& seen, int depth);

SeenItem seenOf(const pst::DecodedItem& item, int depth) {
    SeenItem seen;
    seen.kind = item.nItemKind;
    seen.messageClass = item.pszMessageClass.value_or("");
    seen.subject = SubjectOf(item).value_or("");
    if (item.pContact)
        seen.fileAs = item.pContact->pszFileUnder.value_or("");
    for (const pst::RecipientRecord& r : item.pRecipients)
        seen.recipients.push_back(
            {r.pszDisplayName.value_or(""),
             r.pszSmtpAddress ? *r.pszSmtpAddress : r.pszEmailAddress.value_or(""),
             r.nRecipientType,
             r.pszEmailAddress && !r.pszEmailAddress->empty() ? *r.pszEmailAddress
                                                              : r.pszSmtpAddress.value_or("")});
    std::sort(seen.recipients.begin(), seen.recipients.end());
    seen.embedded = seenOfAttachments(item, seen, depth);
    return seen;
}

// Returns the embedded messages in table order, and fills the plain attachments and both counters
// straight into seen.
std::vector<SeenItem> seenOfAttachments(const pst::DecodedItem& item, SeenItem& seen, int depth) {
    std::vector<SeenItem> embedded;
    // Shared by the naming calls for one item; every embedded message starts again from 0.
    std::uint32_t unnamed = 0;
    for (const pst::AttachmentRecord& a : item.pAttachments) {
        if (a.bEmbedded) {
            // An embedded message nested deeper than kMostDepth is counted as not decoded, which
            // also bounds the recursion.
            if (a.pEmbeddedMessage && depth < kMostDepth)
                embedded.push_back(seenOf(*a.pEmbeddedMessage, depth + 1));
            else
                ++seen.embeddedNotDecoded;
            continue;
        }
        // An unread attachment is still listed, with the hash of whatever bytes there are, or of
        // empty input when there are none. The counter tells it from one that is really empty.
        if (a.bDataNotRead)
            ++seen.attachmentsNotRead;
        const std::span<const std::uint8_t> bytes =
            a.pbData ? a.pbData->bytes() : std::span<const std::uint8_t>{};
        seen.attachments.push_back(
            {NameOfAttachment(a, unnamed).name, velmarq::test::Sha256Hex(bytes)});
    }
    std::sort(seen.attachments.begin(), seen.attachments.end());
    return embedded;
}

}  // namespace

// Embedded messages recurse with depth + 1: a listed item is indented by 2 spaces and its details
// by 4, a message embedded in it by 4 and 6. The text ends without a line break.
std::string Describe(const SeenItem& item, int depth) {
    std::ostringstream out;
    out << std::string(2 * depth + 2, ' ') << "kind " << item.kind << " \"" << item.subject
        << "\" class \"" << item.messageClass << "\" in \"" << item.folder << "\""
        << (item.lostAndFound ? " (Lost&Found)" : "");
    for (const SeenRecipient& r : item.recipients)
        out << "\n"
            << std::string(2 * depth + 4, ' ') << "recipient " << r.type << " \"" << r.name
            << "\" <" << r.address << ">";
    for (const SeenAttachment& a : item.attachments)
        out << "\n"
            << std::string(2 * depth + 4, ' ') << "attachment \"" << a.name << "\" "
            << a.sha256.substr(0, 12);
    if (item.embeddedNotDecoded)
        out << "\n"
            << std::string(2 * depth + 4, ' ') << item.embeddedNotDecoded
            << " embedded not decoded";
    for (const SeenItem& e : item.embedded)
        out << "\n" << Describe(e, depth + 1);
    return out.str();
}

// Exactly one of the two index pointers is set, the one advance selects, and the other stays null.
// The other methods choose by advance_ and dereference without a check, so a failed scan must
// leave a fresh index and not a null pointer.
ScannedPst::ScannedPst(const std::filesystem::path& path, const pst::Layout& layout, bool advance)
    : path_(path.string()), advance_(advance) {
    platform::StopToken stop;
    if (advance) {
        treeIndex_ = std::make_unique<pst::PstTreeIndex>(layout);
        scan_ = pst::BuildTreeIndex(path_, *treeIndex_, stop, nullptr).outcome;
    } else {
        scanIndex_ = std::make_unique<pst::PstScanIndex>(layout);
        scan_ = pst::BuildScanIndex(path_, *scanIndex_, stop, nullptr).outcome;
    }
    // The window keeps nothing of a scan that did not succeed: its jobs get an empty index.
    if (scan_ != platform::ScanOutcome::Ok) {
        if (advance)
            treeIndex_ = std::make_unique<pst::PstTreeIndex>(layout);
        else
            scanIndex_ = std::make_unique<pst::PstScanIndex>(layout);
    }
}

pst::PstIndex& ScannedPst::index() {
    if (advance_)
        return *treeIndex_;
    return *scanIndex_;
}

TreeLoadOutcome ScannedPst::load(EngineSink& sink, JobControl& control, unsigned decodeWorkers) {
    const TreeLoadJob job{path_, nullptr, decodeWorkers, index().sourceIdentity()};
    if (advance_)
        return CAdvanceRecoveryEngine().LoadRecoveredTree(sink, *treeIndex_, job, control);
    return CRecoveryEngine().LoadRecoveredTree(sink, *scanIndex_, job, control);
}

SaveJobResult ScannedPst::save(EngineSink& sink, const SaveJob& given, JobControl& control,
                               const NodeDecodingWrapper& wrap) {
    // As the window does: the job holds the file to what the scan read.
    SaveJob job = given;
    // Fills in the identity only when the caller gave none, so a test can pass one of its own.
    if (!job.scannedSource)
        job.scannedSource = index().sourceIdentity();
    if (advance_)
        return CAdvanceRecoveryEngine().RunSaveJob(sink, *treeIndex_, job, control, wrap);
    return CRecoveryEngine().RunSaveJob(sink, *scanIndex_, job, control, wrap);
}

SaveJobResult ScannedPst::saveWhole(const std::filesystem::path& output, bool unicodeOutput) {
    RecordingSink sink;
    JobControl control;
    SaveJob job;
    job.sourcePath = path_;
    job.outputPath = output;
    job.unicodeOutput = unicodeOutput;
    job.startTime = {7, 3, 2024, 9, 5, 3};
    return save(sink, job, control);
}

StoreReading ReadStore(ScannedPst& pst) {
    StoreReading out;
    PlacingSink sink;
    JobControl control;
    out.outcome = pst.load(sink, control);
    const pst::ScanProcedure procedure =
        pst.advance() ? pst::ScanProcedure::Advance : pst::ScanProcedure::Normal;
    OneItemSource source;
    // Without a decoder no item can be read again, so the result carries only the load's outcome,
    // and the test is marked as failed.
    if (!source.open(pst.path(), pst.index(), procedure, nullptr)) {
        ADD_FAILURE() << pst.path() << " cannot be opened";
        return out;
    }
    platform::SourceFile file;
    // Stays in force when the file does not open or the store names no mail root.
    std::uint64_t mailRoot = kUsualMailRoot;
    if (file.open(pst.path())) {
        pst::BlockReader reader(file, pst.index());
        mailRoot = ReadIpmSubtreeId(reader, pst.index(), procedure).value_or(kUsualMailRoot);
    }
    for (const auto& [treeItem, folder] : sink.announced) {
        if (folder.folder.nNodeId == mailRoot)
            out.mailRootName = folder.folder.szName;
        const std::string path = pathOf(sink, treeItem, mailRoot);
        out.folders.push_back({folder.folder.nNodeId, path, path.starts_with(kLostAndFoundName)});
    }
    for (std::size_t i = 0; i < sink.items.size(); ++i) {
        const ItemDoneRecord& listed = sink.items[i];
        const OneItem decoded = DecodeOneItem(pst.index(), source.decoder(), listed.item);
        if (!decoded.item) {
            // Counted instead of dropped silently, so items and notDecodedAgain together add up to
            // everything listed.
            ++out.notDecodedAgain;
            continue;
        }
        SeenItem seen = seenOf(*decoded.item, 0);
        // The listing's values replace the decoded ones, since the reading should show what the
        // window shows. Embedded messages are not listed and keep their decoded values.
        seen.kind = listed.kind;
        seen.subject = listed.subject.value_or("");
        seen.lostAndFound = listed.lostAndFound;
        seen.folder = listed.lostAndFound ? "" : pathOf(sink, sink.placedIn[i], mailRoot);
        seen.handle = listed.item;
        out.items.push_back(std::move(seen));
    }
    return out;
}

const pst::Layout& LayoutOfFixture(const std::string& name) {
    if (name.starts_with("4k/"))
        return pst::Layout::unicode4k();
    return name.starts_with("ansi/") ? pst::Layout::ansi() : pst::Layout::unicode();
}

}  // namespace velmarq::engine::test
