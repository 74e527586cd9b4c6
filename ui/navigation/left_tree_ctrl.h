// The tree of recovered folders: the source file at the root, one item per folder with its icon,
// count and our own three-state check box. A press on a check box toggles it and nothing else;
// clicks and selections act only once the recovery is loaded and while no worker is busy.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <QTimer>
#include <QTreeView>

#include "app/filing/folder_tree.h"
#include "app/filing/folder_tree_core.h"
#include "ui/navigation/folder_tree_model.h"

namespace velmarq::ui {

// A folder's text as a row of `width` pixels shows it: whole when it fits, else cut with an
// ellipsis; a count at its end (" (12)") stays whole, the name gives up the room.
QString FolderTextInWidth(const QString& text, const QFontMetricsF& metrics, int width);

class CLeftTreeCtrl final : public QTreeView, public app::FolderTreeOperations {
    Q_OBJECT
  public:
    // Row height and colours of the tree.
    static constexpr int kRowHeight = 20;
    static inline const QColor kInitialBackground{255, 255, 250};
    static inline const QColor kEnabledBackground{255, 255, 255};
    static inline const QColor kDisabledBackground{212, 208, 200};
    // How soon the view shows the newest folder of a load; the timer that waits is a child of
    // the tree by this name.
    static constexpr int kPendingSelectionDelayMs = 100;
    static constexpr const char* kPendingSelectionTimer = "pendingSelection";

    explicit CLeftTreeCtrl(app::IFolderTreeHost& host, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void ExpandToRootAndSelect(engine::TreeItem item) override;
    void EnableFolderTree(bool enable) override;

    CFolderTreeModel& folderModel() { return m_model; }
    // The item shown at that point of the viewport, 0 for none; and its check box's area.
    engine::TreeItem ItemAt(const QPoint& point) const;
    QRect CheckBoxRect(engine::TreeItem item) const;

  protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    bool IsOnCheckBox(const QPoint& point) const;
    void Select(const QModelIndex& index);
    void SelectPending();
    void SetBackground(const QColor& colour);
    void ApplyColours();

    CFolderTreeModel m_model;
    QColor m_background = kInitialBackground;
    // The release of a press the tree took for itself is not passed on either.
    bool m_bSwallowRelease = false;
    // While the folders arrive, the one to select next; the view catches up a few times a second.
    engine::TreeItem m_pendingSelection = 0;
    QTimer m_selectionTimer{this};
};

}  // namespace velmarq::ui
