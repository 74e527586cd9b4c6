// What the windows of the navigation pane and the views call on the main frame. The frame
// implements it and hands it to the windows' factories; tests give a recording fake.
#pragma once

#include <QUrl>

#include <filesystem>

#include "app/filing/item_summary_record.h"
#include "app/filing/recovered_folders.h"
#include "engine/core/save_job.h"

namespace velmarq::app {

class AppSettings;
class CVelmarqDoc;
class FileTypeIcons;
class IFrameView;
class IMessageService;
class IPreviewOpener;
class JobRunner;
class RecoveryState;

class IViewFrame {
  public:
    virtual ~IViewFrame() = default;

    // The recovered folders with their rows, and the flags that let clicks act.
    virtual RecoveryState& state() = 0;
    // The values kept between runs: the mail list's grouping ("ShowInGroup"), the calendar's
    // layout and the planner options that follow it.
    virtual AppSettings& settings() = 0;
    // Loads the row's mail into the reading pane, or shows another kind's text there.
    virtual void LoadSelectedItem(const MailItemSummary* row) = 0;
    // Saves the one mail the record names as a file of that format (1 to 5).
    virtual void SaveSelectedItemAs(const ItemSummaryRecord* item, engine::SaveFormat format) = 0;
    // The running jobs: the item job a view waits for, and the end of each job.
    virtual JobRunner& jobs() = 0;
    // An attachment file of the mail shown, handed to another program: it stays until exit.
    virtual bool KeepShownAttachment(const std::filesystem::path& file) = 0;
    virtual const FileTypeIcons& fileTypeIcons() const = 0;
    // Hands the address to the desktop; the caller has checked it. False when nothing opened it.
    virtual bool OpenUrl(const QUrl& url) = 0;
    virtual IMessageService& messages() = 0;
    // The splitter's window with that control id, or null.
    virtual IFrameView* frameWindow(int id) const = 0;
    // True refuses a page change of the navigation pane.
    virtual bool OnChangingActiveTab() const = 0;
    // After the page change to tab id `tabId` (the page index + 1).
    virtual void OnChangeActiveTab(int tabId) = 0;
    // Opens an item's preview dialog and returns when it closes.
    virtual IPreviewOpener& previews() = 0;
    // The document with the date range chosen in the month calendar; null when there is none.
    virtual CVelmarqDoc* document() { return nullptr; }
    // Gives the planner options to the calendar view and the month calendar, after the
    // calendar's layout changed.
    virtual void ApplyPlannerOptions() {}
    // The calendar's layout or date changed: the calendar commands' marks follow.
    virtual void OnCalendarChanged() {}
};

}  // namespace velmarq::app
