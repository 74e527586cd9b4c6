// Files what the engine reports while a mailbox loads: each item goes into the folder it belongs
// to, as a row of a mail folder or an entry of a folder of its own kind, and the folder's count
// grows. No widgets here: each call returns what the windows must show, and the frame's handlers
// apply it. Runs on the GUI thread while the engine's worker waits, so the index is still.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/filing/recovered_folders.h"
#include "app/filing/recovery_state.h"
#include "engine/core/engine_records.h"
#include "pst/index/pst_index.h"

namespace velmarq::app {

// A folder's new count, for the folder tree's text "name (count)".
struct FolderCountText {
    engine::TreeItem hItem = 0;
    std::string name;
    int count = 0;
    std::string label() const;
};

// What the windows do for one mail: the scan list always gets its row; the tree shows the new
// count of the folder it was filed in, if any.
struct MailFiled {
    engine::ItemRowRecord scanListRow;
    std::optional<FolderCountText> folderCount;
};

// The status bar's progress after one more item: the item count to keep, whether to show the
// progress panes, and the bar's new position when it moves.
struct ProgressStep {
    int nextCount = 0;
    bool showPanes = false;
    std::optional<int> position;
};

// The progress bar (0 to 100) stands at the share of the index the load has walked, when known
// (loadPercent); the first five items make sure the panes are shown. count is the number of
// items before this one.
ProgressStep NextProgressStep(int count, std::optional<int> loadPercent);

// True when the page captions are due: every 500 items counted, whatever their kinds.
bool CaptionsDue(const KindCounts& counts);

// A row text as a mail folder keeps it: whole below 251 characters, else its first 249. Counted
// in characters (not bytes) and never cut inside one.
std::string KeptRowText(std::string_view text);

// What the windows do after one item is listed: its log row, a scan-list row for an item that is
// not a mail (mails come with their own row), and the progress.
struct ItemListed {
    std::optional<engine::ItemRowRecord> scanListRow;
    std::optional<std::string> logText;  // the item's text, none when it has none
    int logNumber = 0;                   // its number in the log
    std::uint32_t logAttachments = 0;
    std::uint32_t logKind = 0;
    std::optional<ProgressStep> progress;  // none while one item is loaded for display
};

// A folder just added to the list: "Lost&Found" (node id 5) becomes the home of orphans; a folder
// whose name contains "Lost&Found", with another id and decoded parent id 5, is one where orphans
// of a known missing folder go. folder.nParentId must be the decoded parent id.
void NoteLostAndFoundFolder(RecoveryState& state, itemsintreeview& folder);

class ItemFiler {
  public:
    explicit ItemFiler(RecoveryState& state) : m_state(state) {}

    // The folder an item goes into: by its parent record's node id for an item of a known
    // folder, by its own parent id among the "Lost&Found" folders for an orphan, else
    // "Lost&Found". Null when the handle does not name a node of this index (an older scan's)
    // or no folder fits. An orphan makes the folder a mail folder, unless it already holds
    // entries of another kind: then it goes to "Lost&Found".
    itemsintreeview* FolderOf(const pst::PstIndex* index, const engine::ItemHandle& item,
                              bool lostAndFound);

    // A mail row: listed in the scan list; filed at the end of its folder's rows when that is a
    // mail folder. The first folder named "Inbox" that receives a mail is where the window
    // starts.
    MailFiled FileMail(const pst::PstIndex* index, const engine::ItemRowRecord& row);

    // An appointment, contact, journal entry, note, task or list: an entry of its folder's kind,
    // or a row of a mail folder. Nothing while one item is loaded for display, and nothing when
    // the record is not of the kind the folder holds.
    std::optional<FolderCountText> FileSpecialItem(const pst::PstIndex* index,
                                                   const engine::SpecialItemRowRecord& row);

    // One item listed, mail or not: its log row (numbered here), its scan-list row and the
    // progress.
    ItemListed ListItem(const engine::ItemDoneRecord& item);

    // A folder just added to the list: "Lost&Found" (node id 5) becomes the home of orphans; a
    // folder whose name contains "Lost&Found", with another id and decoded parent id 5, is one
    // where orphans of a known missing folder go. folder.nParentId must be the decoded parent id
    // (FolderAnnouncement::folder.nParentNodeId), not the tree's.
    void NoteFolderAdded(itemsintreeview& folder);

    // Folders and rows looked at while filing, in all: stays proportional to the items filed,
    // whatever the number of folders or of rows already filed.
    std::uint64_t StepsTaken() const { return m_nSteps; }

  private:
    itemsintreeview* OrphanFolder(std::uint64_t parentId);
    FolderCountText Counted(itemsintreeview& folder);

    RecoveryState& m_state;
    std::uint64_t m_nSteps = 0;
};

}  // namespace velmarq::app
