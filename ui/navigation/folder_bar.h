// A folder bar of the navigation pane: a header and one entry per recovered folder of one kind,
// each with the kind's icon, the folder's name (and item count) as plain text and the folder's
// tree item; a click on an entry makes that folder the current one and fills the kind's view.
// GUI thread only; the folder nodes are read only inside these calls.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include <vector>

#include "app/filing/recovered_folders.h"
#include "engine/core/engine_records.h"

namespace velmarq::app {
class IViewFrame;
class RecoveryState;
}  // namespace velmarq::app

namespace velmarq::ui {

// What sets one bar of the family apart.
struct FolderBarKind {
    int header;    // string number of the header text
    int taskIcon;  // place of the entries' icon in the list images
    std::vector<app::OutlookShortcutBarFoldersDetails> app::RecoveryState::*folders;
    int window;             // the frame window the bar fills
    bool waitWhileListing;  // the wait cursor while the entries are made
    bool waitWhileFilling;  // the wait cursor while the view is filled
    bool emptyViewFirst;    // the view is emptied before anything else, even by an empty click
};

class CFolderBar : public QWidget {
    Q_OBJECT
  public:
    CFolderBar(app::IViewFrame& frame, const FolderBarKind& kind, QWidget* parent = nullptr);

    // Rebuilds the entries from the frame's folder list of the bar's kind; when the user has just
    // turned to the page, opens the first folder as a click would.
    void LoadFolders();
    // A click on the entry of that tree item: 0 does nothing.
    virtual void OnClickTask(engine::TreeItem item);
    // Removes every entry; the header stays once it is shown.
    void RemoveEntries();

    // Whether the header shows (from the first listing on).
    bool HasGroup() const { return m_bHasGroup; }
    QLabel& headerLabel() { return *m_header; }
    QListWidget& entryList() { return *m_entries; }
    // The tree item an entry stands for.
    static engine::TreeItem EntryFolder(const QListWidgetItem& entry);

  protected:
    app::IViewFrame& frame() { return m_frame; }
    // The folder node of that tree item, or null.
    app::itemsintreeview* FindFolderNode(engine::TreeItem item);
    // The kind's view, emptied and filled; nothing when the frame has no such window.
    void ClearView();
    void FillView(const app::itemsintreeview& folder);

  private:
    app::IViewFrame& m_frame;
    const FolderBarKind& m_kind;
    QLabel* m_header;
    QListWidget* m_entries;
    bool m_bHasGroup = false;
};

}  // namespace velmarq::ui
