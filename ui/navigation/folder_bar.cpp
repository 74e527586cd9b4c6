/*
 * Shows the recovered folders of one kind as a list and opens a clicked one in the frame window
 * for that kind. LoadFolders stores each folder's tree item in its entry, a click reads it back,
 * and OnClickTask looks up the folder node, records it as the frame's current folder and hands it
 * to the view. What differs between bars comes from a FolderBarKind held by reference, so the kind
 * must outlive the bar.
 */
#include "ui/navigation/folder_bar.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include <optional>

#include "app/common/res_text.h"
#include "app/filing/recovery_state.h"
#include "app/windows/view_frame.h"
#include "app/windows/window_registry.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::ui {
namespace {

// The wait cursor for the guard's life, when asked for.
class WaitCursor {
  public:
    explicit WaitCursor(bool wanted) : m_bOn(wanted) {
        if (m_bOn)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Qt stacks override cursors, so nested guards work: when LoadFolders opens the first folder,
    // OnClickTask's guard removes only its own cursor and the outer one stays.
    ~WaitCursor() {
        if (m_bOn)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time for a single set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool m_bOn;
};

// The folder's name, with its item count when the folder node exists and holds items.
QString EntryText(const app::OutlookShortcutBarFoldersDetails& folder,
                  const app::itemsintreeview* node) {
    const QString name = QString::fromStdString(folder.strFolderName);
    if (!node || node->nItemCount == 0)
        return name;
    return QStringLiteral("%1 (%2)").arg(name).arg(node->nItemCount);
}

}  // namespace

CFolderBar::CFolderBar(app::IViewFrame& frame, const FolderBarKind& kind, QWidget* parent)
    : QWidget(parent),
      m_frame(frame),
      m_kind(kind),
      m_header(new QLabel(app::ResText(kind.header), this)),
      m_entries(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setObjectName(QStringLiteral("folderBarHeader"));
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_header->setContentsMargins(8, 6, 8, 6);
    // Hidden until the first LoadFolders, which also sets m_bHasGroup.
    m_header->hide();
    layout->addWidget(m_header);
    m_entries->setObjectName(QStringLiteral("folderBarEntries"));
    m_entries->setFrameShape(QFrame::NoFrame);
    m_entries->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_entries->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_entries->setTextElideMode(Qt::ElideRight);
    m_entries->setUniformItemSizes(true);
    m_entries->setIconSize(QSize(16, 16));
    m_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entries->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_entries, 1);
    // OnClickTask is virtual, so a derived bar's override receives the clicks connected here.
    connect(m_entries, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* entry) { OnClickTask(EntryFolder(*entry)); });
}

engine::TreeItem CFolderBar::EntryFolder(const QListWidgetItem& entry) {
    // An entry without stored data yields 0, which OnClickTask treats as no folder.
    return entry.data(Qt::UserRole).value<qulonglong>();
}

void CFolderBar::RemoveEntries() {
    m_entries->clear();
}

void CFolderBar::LoadFolders() {
    const WaitCursor wait(m_kind.waitWhileListing);
    RemoveEntries();
    if (m_kind.emptyViewFirst)
        ClearView();
    m_header->show();
    m_bHasGroup = true;
    const QIcon icon = res::StripIcon(res::kListImages, m_kind.taskIcon);
    app::RecoveryState& state = m_frame.state();
    // The kind holds a pointer to a member, which picks its list out of the state; this is a
    // reference to the frame's own list, not a copy.
    const auto& folders = state.*m_kind.folders;
    for (const auto& folder : folders) {
        auto* entry =
            new QListWidgetItem(icon, EntryText(folder, FindFolderNode(folder.hTreeItem)));
        // The tree item must be stored before anyone can click the entry; addItem then passes
        // ownership to the list.
        entry->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(folder.hTreeItem));
        m_entries->addItem(entry);
    }
    if (state.m_bFillFolderBars && !folders.empty()) {
        // Copied: the click may change the frame's lists.
        const engine::TreeItem first = folders.front().hTreeItem;
        // Setting the row only moves the highlight and emits no itemClicked, so the folder has to
        // be opened by the explicit call.
        m_entries->setCurrentRow(0);
        OnClickTask(first);
    }
}

void CFolderBar::OnClickTask(engine::TreeItem item) {
    const WaitCursor wait(m_kind.waitWhileFilling);
    if (m_kind.emptyViewFirst)
        ClearView();
    if (item == 0)
        return;
    app::itemsintreeview* folder = FindFolderNode(item);
    // Emptied before the node is tested: a folder that is unknown or holds no items leaves an
    // empty view, while m_pCurrentFolder keeps its former value.
    ClearView();
    if (!folder || std::holds_alternative<std::monostate>(folder->pItems))
        return;
    // This points at the node in the frame's state, so it holds only as long as that node stays in
    // place.
    m_frame.state().m_pCurrentFolder = folder;
    FillView(*folder);
}

app::itemsintreeview* CFolderBar::FindFolderNode(engine::TreeItem item) {
    if (item == 0)
        return nullptr;
    // A linear search in which the first match wins.
    for (auto& node : m_frame.state().folders()) {
        if (node.hItem == item)
            return &node;
    }
    return nullptr;
}

void CFolderBar::ClearView() {
    // The window is looked up on every call, so one opened or closed since the last click is taken
    // into account.
    if (app::IFrameView* view = m_frame.frameWindow(m_kind.window))
        view->ClearItems();
}

void CFolderBar::FillView(const app::itemsintreeview& folder) {
    if (app::IFrameView* view = m_frame.frameWindow(m_kind.window))
        view->LoadItems(folder);
}

}  // namespace velmarq::ui
