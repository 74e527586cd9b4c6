// app/filing/ holds the engine's reports filed into the recovery state: their batching, the
// recovered folders and their rows, the folder tree's data.
//
// Everything a scan leaves for the window: the source, the job and command flags, the recovered
// folders with their rows, the indexes, and the reset before the next scan. One plain object owned
// by the main window and changed on the GUI thread only (the methods that change it assert that).
// What a running job shares with its worker lives in the job: its stop request and counters.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/filing/recovered_folders.h"
#include "engine/core/engine_records.h"
#include "engine/core/job_control.h"
#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"

namespace velmarq::app {

// Which of the four indexes a scan fills and the repair reads. Only kind 1 is ANSI: any other
// value, "none" included, picks the Unicode index.
enum class IndexSlot { ScanAnsi, TreeAnsi, ScanUnicode, TreeUnicode };
IndexSlot IndexSlotFor(int pstKind, bool advanceScan);

// The per-kind counters of the last repair; distribution lists count with contacts.
struct KindCounts {
    std::uint64_t m_nMailCount = 0;
    std::uint64_t m_nContactCount = 0;
    std::uint64_t m_nCalendarCount = 0;
    std::uint64_t m_nTaskCount = 0;
    std::uint64_t m_nJournalCount = 0;
    std::uint64_t m_nNoteCount = 0;
};

class RecoveryState {
  public:
    RecoveryState() = default;
    RecoveryState(const RecoveryState&) = delete;
    RecoveryState& operator=(const RecoveryState&) = delete;

    // Source, kind and paths.
    int m_nPstKind = -1;  // 1 ANSI, 2 Unicode, 0 none; -1 before the first scan
    bool m_bUnicode4kPages = false;
    bool m_bAdvanceScan = false;            // "Advance Scan" was chosen
    std::filesystem::path m_strSourcePath;  // the file being repaired
    std::string m_strSourceBaseName;        // its name without the extension
    std::string m_szRepairedWord;           // the word of the default output name
    std::filesystem::path m_strOutputPath;
    std::filesystem::path m_strRepairedFolder;  // folder made for the current save
    std::filesystem::path m_strProgramFolder;   // folder of the running program
    std::filesystem::path m_szTempFolder;       // the private temporary folder
    std::string m_strTempProfile;
    std::string m_strScanTime;  // time text of the scan's start, then of its end

    // Job and mode flags. The running flags are set by a job's start and cleared by its end.
    bool m_bScanRunning = false;        // a repair, read or save job runs
    bool m_bItemThreadRunning = false;  // an item or fill job runs
    bool m_bWorkerBusy = false;         // tree and list clicks are ignored
    bool m_bSaveJobRunning = false;
    bool m_bSingleItemMode = false;  // one item is loaded for display
    bool m_bCloseRequested = false;  // close the window when the running job ends
    bool m_bRecoveredTreeReady = false;
    bool m_bSkipAttachmentData = false;  // list items without reading attachment data
    bool m_bPartialSelection = false;    // save only the folders checked in the tree
    bool m_bUnicodeOutput = false;
    bool m_bReadPassStarted = false;
    bool m_bReadPassActive = false;
    bool m_bOversizeContinue = false;
    bool m_bTaskJournalPreviewOpen = false;
    bool m_bFillFolderBars = false;  // a page change asks the folder bars to list their folders
    bool m_bNavPaneLocked = false;   // view switches leave the folder tree shown

    // Command enable flags.
    bool m_bEnableOpen = true;  // also the update wizard
    bool m_bEnableSave = false;
    bool m_bEnableAdvanceScan = false;
    bool m_bEnableReadingPane = false;
    bool m_bEnableLogReport = false;
    bool m_bEnableFind = false;

    // Numbers and selections.
    int m_nSaveFormat = -1;    // -1 none, 1 to 11
    int m_nDialogResult = -1;  // last answer: -1 none, 1 yes or OK, 2 no
    int m_nSelectedRow = -1;   // selected "Find Message" hit, -1 none
    int m_nActiveView =
        0;  // 0 scan list, 1 mail, 2 calendar, 3 contacts, 4 tasks, 5 notes, 6 journal
    int m_nReadingPaneStyle =
        50;  // splitter style of the mail view: 50 pane below, 49 at the right
    int m_nReadingPaneLayout = 0;  // 0 or 1, kept between runs as "MailView"
    int m_nAppLook = 32809;        // look command 32809 to 32816
    int m_nRepairedCount = 0;      // rows logged
    int m_nProgressItemCount = 0;  // items counted for the status bar's progress
    int m_nAttachIconBase = -1;    // first image of the file-type icons, -1 none
    int m_nPartialSaveTotal = 0;
    std::optional<double> m_dateGoto = 0.0;  // "Go to Date", days since 30 December 1899

    // Windows that receive the items to show; null once closed.
    QPointer<QWidget> m_hReadingPane;
    QPointer<QWidget> m_hCalendarPreviewDlg;
    QPointer<QWidget> m_hTaskJournalPreviewDlg;
    QPointer<QWidget> m_hSearchPreviewDlg;
    engine::TreeItem m_hTreeRoot = 0;

    // Link settings, empty until read.
    std::string m_strSalesUrl;
    std::string m_strHomePageUrl;
    std::string m_strSupportUrl;
    std::string m_strKnowledgeBaseUrl;
    std::string m_strTicketUrl;

    // The indexes of the last scan, null when empty. A job holds its own reference.
    std::shared_ptr<pst::PstScanIndex> m_scanIndexUnicode;
    std::shared_ptr<pst::PstScanIndex> m_scanIndexAnsi;
    std::shared_ptr<pst::PstTreeIndex> m_treeIndexUnicode;
    std::shared_ptr<pst::PstTreeIndex> m_treeIndexAnsi;
    // The index in that slot, null when empty.
    std::shared_ptr<pst::PstIndex> IndexIn(IndexSlot slot) const;
    // The index of the last scan's kind of file and procedure, null when empty.
    std::shared_ptr<pst::PstIndex> CurrentIndex() const {
        return IndexIn(IndexSlotFor(m_nPstKind, m_bAdvanceScan));
    }
    // The source as the scan of the current index read it, for the jobs to hold the file to;
    // none without an index.
    std::optional<platform::SourceIdentity> ScannedSource() const {
        const std::shared_ptr<pst::PstIndex> index = CurrentIndex();
        return index ? index->sourceIdentity() : std::nullopt;
    }

    // Folders pointing into the folder list; null when none.
    itemsintreeview* m_pCurrentFolder = nullptr;          // whose items are filed or shown
    itemsintreeview* m_pFirstInboxFolder = nullptr;       // the first "Inbox" that got a mail
    itemsintreeview* m_pLostFoundFolder = nullptr;        // home of items of no known folder
    std::vector<itemsintreeview*> m_arrLostFoundFolders;  // every folder named "Lost&Found..."
    // The folders of each kind, as the navigation pane lists them.
    std::vector<OutlookShortcutBarFoldersDetails> m_arrCalendarFolders;
    std::vector<OutlookShortcutBarFoldersDetails> m_arrContactFolders;
    std::vector<OutlookShortcutBarFoldersDetails> m_arrTaskFolders;
    std::vector<OutlookShortcutBarFoldersDetails> m_arrNoteFolders;
    std::vector<OutlookShortcutBarFoldersDetails> m_arrJournalFolders;

    // Appends a folder to the list. Its name keeps at most kFolderNameBytes bytes, cut where a
    // character ends; the engine's folder type becomes the node's (FolderTypeFromEngine).
    itemsintreeview& AddFolderNode(engine::TreeItem hItem, engine::TreeItem hParentItem,
                                   std::string_view name, int folderType, std::uint64_t folderId,
                                   std::uint64_t parentId);
    // The folders in the order added; each stays at its address until the list is freed.
    const std::deque<itemsintreeview>& folders() const { return m_folderList; }
    std::deque<itemsintreeview>& folders() { return m_folderList; }
    // The first folder added with that node id, or null.
    itemsintreeview* FindFolder(std::uint64_t folderId) const;
    // Frees every folder with its rows, and clears every pointer into them.
    void FreeFolderList();

    // The reading pane that a stored "MailView" gives: 0 the pane below the list (style 50,
    // layout 0), 1 at its right (49, 1); any other value leaves the present one.
    void ApplyMailView(int mailView);

    // The repair job whose counters the window shows, kept until the next reset.
    void SetRepairJob(std::shared_ptr<const engine::JobControl> job);
    KindCounts Counts() const;
    // The share of the index's nodes that job's load has walked, 0 to 100 (100 once it walked to
    // the end); none before it has started.
    std::optional<int> LoadPercent() const;

    // The reset before a new scan, while no job runs. The flags first; then clearWindows, which
    // empties everything that shows or points into the folders (reading pane, folder tree,
    // navigation pane, views, status bar) while the folders still exist; then the folders, the
    // indexes, the counters and the folder lists are freed.
    void ResetSessionState(const std::function<void()>& clearWindows);

  private:
    std::deque<itemsintreeview> m_folderList;
    std::unordered_map<std::uint64_t, itemsintreeview*> m_foldersById;
    std::shared_ptr<const engine::JobControl> m_repairJob;
};

}  // namespace velmarq::app
