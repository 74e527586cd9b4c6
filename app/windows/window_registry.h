// app/windows/ holds the interfaces through which the frame reaches the windows of ui/, and the
// registry that the program fills.
//
// The windows the main frame shows, as the frame sees them: the eight views of the splitter and
// the navigation pane. The window classes live in the windows library, which registers a factory
// for each here before the frame is made; a window nobody registered gets a plain stand-in.
#pragma once

#include <QDate>
#include <QDialog>
#include <QWidget>

#include "app/common/planner_options.h"
#include "engine/core/item_handle.h"

#include <array>
#include <functional>

namespace velmarq::app {

struct itemsintreeview;
class IFolderTree;
class IFolderTreeHost;
class IPreviewLoader;
class IViewFrame;
struct ItemSummaryRecord;

// The control ids of the splitter's windows.
enum FrameWindowId : int {
    kScanListWindow = 0,
    kMailWindow = 1,
    kReadingPaneWindow = 2,
    kCalendarWindow = 3,
    kContactsWindow = 4,
    kTasksWindow = 5,
    kNotesWindow = 6,
    kJournalWindow = 7,
};
inline constexpr int kFrameWindowCount = 8;

// One window of the splitter.
class IFrameView {
  public:
    virtual ~IFrameView() = default;
    // The window; deleting it deletes this object.
    virtual QWidget* Widget() = 0;
    // Forgets every row it shows (before the folders it came from are freed).
    virtual void ClearItems() = 0;
    // Shows the rows of the folder; the view copies what it keeps.
    virtual void LoadItems(const itemsintreeview& folder) = 0;
};

// The stand-in of a window nobody registered: a plain white area.
class CEmptyView final : public QWidget, public IFrameView {
    Q_OBJECT
  public:
    explicit CEmptyView(QWidget* parent = nullptr);
    QWidget* Widget() override { return this; }
    void ClearItems() override {}
    void LoadItems(const itemsintreeview&) override {}
};

// The navigation pane at the frame's left, as the frame calls it.
class INavigationPane {
  public:
    virtual ~INavigationPane() = default;
    // The pane's content, put into the frame's dock; deleting it deletes this object.
    virtual QWidget* Widget() = 0;
    // Back to the start: the Calendar page (tab index 1) active, the folder bars empty.
    virtual void ResetNavigationPane() = 0;
    // Makes the page at that tab index (0 Mail to 5 Journal) the active one.
    virtual void ActivateTab(int index) = 0;
    // The tab window's mode: 5 while the calendar shows, 6 otherwise.
    virtual void SetTabMode(int mode) = 0;
    // How many page buttons show, from the top.
    virtual void SetVisiblePageButtons(int count) = 0;
    virtual void UpdatePageCaptions() = 0;
    // Takes the folder tree's window as its first page; false when the pane has no place for it
    // (the frame then keeps the tree where it is).
    virtual bool SetFolderTree(QWidget* tree) = 0;
    // Whether a folder tree is in the pane, and its showing.
    virtual bool HasFolderTree() const = 0;
    virtual void ShowFolderTree(bool show) = 0;
    // Lets the folder bar of that view (2 calendar to 6 journal) list its folders.
    virtual void ListFolders(int view) = 0;
    // The Calendar page's month calendar: no selection, no marked days, no folders listed.
    virtual void ClearMarkedDates() {}
    // Marks the local start day of each of the folder's appointments that has a start.
    virtual void MarkCalendarDays(const itemsintreeview&) {}
    // The first day of the week and the caption style of the month calendar.
    virtual void ApplyPlannerOptions(const PlannerOptions&) {}
    // Turns the month calendar to the planner's day when that day's month is not shown.
    virtual void ShowCalendarDay(QDate) {}
};

// The stand-in of the navigation pane: one plain widget, no pages.
class CNavigationPaneStandIn final : public QWidget, public INavigationPane {
    Q_OBJECT
  public:
    explicit CNavigationPaneStandIn(QWidget* parent = nullptr);
    QWidget* Widget() override { return this; }
    void ResetNavigationPane() override {}
    void ActivateTab(int) override {}
    void SetTabMode(int) override {}
    void SetVisiblePageButtons(int) override {}
    void UpdatePageCaptions() override {}
    bool SetFolderTree(QWidget*) override { return false; }
    bool HasFolderTree() const override { return false; }
    void ShowFolderTree(bool) override {}
    void ListFolders(int) override {}
};

// Make the window of the frame that `frame` stands for.
using FrameViewFactory = std::function<IFrameView*(IViewFrame& frame)>;
using NavigationPaneFactory = std::function<INavigationPane*(IViewFrame& frame)>;
// Makes the folder tree of the frame that `host` stands for.
using FolderTreeFactory = std::function<IFolderTree*(IFolderTreeHost& host)>;

// Makes the preview dialog of one item over `parent`; the dialog is an IItemShow and loads the
// item through `loader` once shown.
using ItemPreviewFactory = std::function<QDialog*(IViewFrame& frame, IPreviewLoader& loader,
                                                  engine::ItemHandle item, QWidget* parent)>;
using MessagePreviewFactory = std::function<QDialog*(
    IViewFrame& frame, IPreviewLoader& loader, const ItemSummaryRecord& hit, QWidget* parent)>;
enum class ItemPreviewKind { Appointment, TaskJournal };
// Makes the "Find Message" dialog over `parent`; the frame runs it modally.
using SearchDialogFactory = std::function<QDialog*(IViewFrame& frame, QWidget* parent)>;

// One factory per window role, filled before the frame is made.
class CFrameWindowRegistry {
  public:
    // The registry the frame uses.
    static CFrameWindowRegistry& instance();

    // The factory of the splitter's window with that control id (0 to 7); others are ignored.
    void Register(int id, FrameViewFactory factory);
    void RegisterNavigationPane(NavigationPaneFactory factory);
    void RegisterFolderTree(FolderTreeFactory factory);
    void RegisterItemPreview(ItemPreviewKind kind, ItemPreviewFactory factory);
    void RegisterMessagePreview(MessagePreviewFactory factory);
    void RegisterSearchDialog(SearchDialogFactory factory);
    // Forgets every factory.
    void Clear();

    // A new window without a parent: the registered one, else (none registered, or the factory
    // made nothing) a CEmptyView.
    IFrameView* Make(int id, IViewFrame& frame) const;
    INavigationPane* MakeNavigationPane(IViewFrame& frame) const;
    // A new folder tree without a parent: the registered one, else a CFolderTreeStandIn.
    IFolderTree* MakeFolderTree(IFolderTreeHost& host) const;
    // A new preview dialog, or null when none is registered.
    QDialog* MakeItemPreview(ItemPreviewKind kind, IViewFrame& frame, IPreviewLoader& loader,
                             engine::ItemHandle item, QWidget* parent) const;
    QDialog* MakeMessagePreview(IViewFrame& frame, IPreviewLoader& loader,
                                const ItemSummaryRecord& hit, QWidget* parent) const;
    // A new "Find Message" dialog, or null when none is registered.
    QDialog* MakeSearchDialog(IViewFrame& frame, QWidget* parent) const;

  private:
    std::array<FrameViewFactory, kFrameWindowCount> m_views;
    NavigationPaneFactory m_navigationPane;
    FolderTreeFactory m_folderTree;
    std::array<ItemPreviewFactory, 2> m_itemPreviews;
    MessagePreviewFactory m_messagePreview;
    SearchDialogFactory m_searchDialog;
};

}  // namespace velmarq::app
