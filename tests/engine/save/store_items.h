// What our own reader makes of a whole PST, item by item, as the window would show it: the scan of
// either kind, the engine's tree load (which places every item in a folder), then each listed item
// decoded again with its attachment contents. The save's tests read a source and the PST saved
// from it this way and compare the two.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/recovery_engine.h"
#include "platform/scan_services.h"

namespace velmarq::engine::test {

struct SeenRecipient {
    std::string name;
    std::string address;  // the SMTP address, else the address as stored
    std::int32_t type = 0;
    // The address as stored (an Exchange one stays one), else the SMTP address: what readers
    // show as the recipient's address.
    std::string storedAddress;
    auto operator<=>(const SeenRecipient&) const = default;
};

struct SeenAttachment {
    std::string name;  // as the writers name it (long name, short name, "fileno <k>")
    std::string sha256;
    auto operator<=>(const SeenAttachment&) const = default;
};

struct SeenItem {
    // Folder names below the mail root, outermost first, joined by "/"; the mail root itself,
    // what lies above it and the system folder names are left out.
    std::string folder;
    bool lostAndFound = false;  // listed under "Lost&Found": its own folder is unknown
    std::uint32_t kind = 0;
    std::string messageClass;
    std::string subject;
    std::string fileAs;                       // a contact's file-as name, the name readpst shows
    std::vector<SeenRecipient> recipients;    // sorted
    std::vector<SeenAttachment> attachments;  // attachments that are not messages, sorted
    std::vector<SeenItem> embedded;           // embedded messages, in table order
    std::uint32_t embeddedNotDecoded = 0;     // embedded attachments whose message did not decode
    std::uint32_t attachmentsNotRead = 0;     // attachments whose contents were not read
    ItemHandle handle;                        // the listed item, for top-level items
};

// One line per item and its nesting, for failure messages.
std::string Describe(const SeenItem& item, int depth = 0);

// A PST scanned into an index of the chosen kind, kept for the jobs run over it. A scan that does
// not succeed leaves the index empty, as the window keeps nothing of it.
class ScannedPst {
  public:
    ScannedPst(const std::filesystem::path& path, const pst::Layout& layout, bool advance);
    platform::ScanOutcome scan() const { return scan_; }
    bool advance() const { return advance_; }
    const std::string& path() const { return path_; }
    pst::PstIndex& index();
    // decodeWorkers as TreeLoadJob's: 0 for one per core, 1 for none.
    TreeLoadOutcome load(EngineSink& sink, JobControl& control, unsigned decodeWorkers = 0);
    SaveJobResult save(EngineSink& sink, const SaveJob& job, JobControl& control,
                       const NodeDecodingWrapper& wrap = {});
    // Everything saved into a new PST at output (the older ANSI layout when unicodeOutput is
    // false), with a recording sink of its own.
    SaveJobResult saveWhole(const std::filesystem::path& output, bool unicodeOutput = true);

  private:
    std::string path_;
    bool advance_ = false;
    platform::ScanOutcome scan_ = platform::ScanOutcome::Ok;
    std::unique_ptr<pst::PstScanIndex> scanIndex_;
    std::unique_ptr<pst::PstTreeIndex> treeIndex_;
};

struct SeenFolder {
    std::uint64_t nodeId = 0;
    std::string path;           // as SeenItem::folder
    bool lostAndFound = false;  // "Lost&Found" or one of its "Lost&Found_<id>" folders
};

struct StoreReading {
    TreeLoadOutcome outcome = TreeLoadOutcome::Completed;
    std::vector<SeenFolder> folders;  // every folder the load announced
    std::string mailRootName;         // the name of the mail root, as announced
    std::vector<SeenItem> items;      // every item it listed
    std::size_t notDecodedAgain = 0;  // listed items whose node did not decode a second time
};

// Runs the tree load over the scanned file and decodes every listed item again.
StoreReading ReadStore(ScannedPst& pst);

// The layout of a sample file: the ANSI one for files under "ansi/", the 4 KB-page one for those
// under "4k/".
const pst::Layout& LayoutOfFixture(const std::string& name);

}  // namespace velmarq::engine::test
