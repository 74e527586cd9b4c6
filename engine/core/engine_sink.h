// engine/core/ holds the engine's records and sinks, job control, item handles, the decoding of one
// node, the save job's options and outcome, and what the other subfolders share: listed rows, body
// and line texts, temporary attachment files, output failures.
//
// What the engine tells the window: one method per engine message, each with its record by value
// or by a reference valid only for the call. What the window hands back (the tree item it made)
// is the return value. The shell runs each call on its GUI thread while the worker waits.
#pragma once

#include "engine/core/engine_records.h"
#include "engine/core/preview_records.h"

namespace velmarq::engine {

class EngineSink {
  public:
    virtual ~EngineSink() = default;

    // WM_APP_TREE_LOAD_START: the folder tree is reset; returns its root item.
    virtual TreeItem TreeLoadStart() = 0;
    // WM_APP_ADD_FOLDER_UNICODE / WM_APP_ADD_FOLDER_ANSI: returns the folder's new tree item.
    virtual TreeItem AddFolderUnicode(const FolderAnnouncement& folder) = 0;
    virtual TreeItem AddFolderAnsi(const FolderAnnouncement& folder) = 0;
    // WM_APP_FOLDER_STATUS
    virtual void FolderStatus(const FolderStatusRecord& status) = 0;
    // WM_APP_SELECT_FOLDER
    virtual void SelectFolder(TreeItem folder) = 0;
    // WM_APP_FOLDER_LEVEL_DONE
    virtual void FolderLevelDone() = 0;
    // WM_APP_ITEM_DONE
    virtual void ItemDone(const ItemDoneRecord& item) = 0;
    // WM_APP_SPECIAL_ITEM_ROW: sent after the item's ItemDone.
    virtual void SpecialItemRow(const SpecialItemRowRecord& row) = 0;
    // WM_APP_MAIL_ITEM_DONE: one mail row, sent before its ItemDone.
    virtual void MailItemDone(const ItemRowRecord& row) = 0;
    // WM_APP_MAIL_PREVIEW_READY: the mail to show in the reading pane.
    virtual void MailPreviewReady(const ItemContentRecord& content) = 0;
    // WM_APP_APPOINTMENT_PREVIEW_READY: one appointment for the calendar preview dialog.
    virtual void AppointmentPreviewReady(const AppointmentPreviewRecord& preview) = 0;
    // WM_APP_JOURNAL_TASK_PREVIEW_READY: one journal entry or task for its preview dialog.
    virtual void JournalTaskPreviewReady(const JournalTaskPreviewRecord& preview) = 0;
    // WM_APP_ITEM_COUNTERS: the job's per-kind counters changed.
    virtual void ItemCounters() = 0;
    // WM_APP_JOB_DONE: always the job's last message once it has sent its first.
    virtual void JobDone() = 0;
};

}  // namespace velmarq::engine
