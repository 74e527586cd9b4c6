// The folder tree's items as a Qt model: one column, the text, the folder icon, bold for folders
// that show a count, and the check state in a role of its own (the view draws our own boxes; Qt's
// check boxes would add their own tri-state rule).
#pragma once

#include <QAbstractItemModel>
#include <QPixmap>

#include <array>

#include "app/filing/folder_tree.h"
#include "app/filing/folder_tree_items.h"

namespace velmarq::ui {

class CFolderTreeModel final : public QAbstractItemModel, private app::FolderTreeItems::Listener {
    Q_OBJECT
  public:
    // The check state (1 to 3) of an item.
    static constexpr int kCheckStateRole = Qt::UserRole + 1;

    // Follows `items` until destroyed; `items` must outlive the model.
    explicit CFolderTreeModel(app::FolderTreeItems& items, QObject* parent = nullptr);
    ~CFolderTreeModel() override;

    QModelIndex IndexOf(engine::TreeItem item) const;
    static engine::TreeItem ItemOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    void BeforeClear() override;
    void AfterClear() override;
    void BeforeInsert(engine::TreeItem parent, int row) override;
    void AfterInsert() override;
    void Changed(engine::TreeItem item) override;

    app::FolderTreeItems& m_items;
    std::array<QPixmap, app::folder_icon::kCount> m_icons;
};

}  // namespace velmarq::ui
