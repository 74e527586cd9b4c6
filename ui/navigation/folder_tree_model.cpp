/*
 * Presents the folder tree's item store to Qt views without copying its nodes. Each index carries
 * the item's id rather than a pointer, so the node is looked up again on every call. Item 0 stands
 * for the invisible root and maps to the invalid index. The store announces its changes through
 * the listener methods, which pass them on as Qt's model notifications.
 */
#include "ui/navigation/folder_tree_model.h"

#include <QFont>

#include "app/common/res_text.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::ui {

using app::FromUtf8;

namespace {
constexpr int kNoNameText = 20083;
}  // namespace

CFolderTreeModel::CFolderTreeModel(app::FolderTreeItems& items, QObject* parent)
    : QAbstractItemModel(parent), m_items(items) {
    for (std::size_t i = 0; i < m_icons.size(); ++i)
        m_icons[i] = res::Image(res::kFolderIconImages[i]);
    // Registered last, once the icons are loaded.
    m_items.SetListener(this);
}

// The store outlives the model and must not call a destroyed listener.
CFolderTreeModel::~CFolderTreeModel() {
    m_items.SetListener(nullptr);
}

// node->row has to match the item's place among its parent's children, or this index would differ
// from the one index() makes for the same item.
QModelIndex CFolderTreeModel::IndexOf(engine::TreeItem item) const {
    const app::FolderTreeNode* node = item ? m_items.Find(item) : nullptr;
    return node ? createIndex(node->row, 0, static_cast<quintptr>(node->id)) : QModelIndex();
}

engine::TreeItem CFolderTreeModel::ItemOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<engine::TreeItem>(index.internalId()) : 0;
}

QModelIndex CFolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const app::FolderTreeNode* node = m_items.Find(ItemOf(parent));
    if (!node || column != 0 || row < 0 || static_cast<std::size_t>(row) >= node->children.size())
        return {};
    return createIndex(row, 0,
                       static_cast<quintptr>(node->children[static_cast<std::size_t>(row)]));
}

// A top-level item has parent 0, which IndexOf turns into the invalid index Qt expects there.
QModelIndex CFolderTreeModel::parent(const QModelIndex& child) const {
    const app::FolderTreeNode* node = m_items.Find(ItemOf(child));
    return node ? IndexOf(node->parent) : QModelIndex();
}

int CFolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const app::FolderTreeNode* node = m_items.Find(ItemOf(parent));
    return node ? static_cast<int>(node->children.size()) : 0;
}

int CFolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CFolderTreeModel::data(const QModelIndex& index, int role) const {
    const app::FolderTreeNode* node = index.isValid() ? m_items.Find(ItemOf(index)) : nullptr;
    if (!node)
        return {};
    switch (role) {
        case Qt::DisplayRole:
            // A folder without a name would show as an icon alone; its count, if any, follows.
            if (node->name.empty() && node->parent != 0)
                return app::ResText(kNoNameText) + FromUtf8(node->text);
            return FromUtf8(node->text);
        case Qt::DecorationRole:
            // An icon number outside the array means no icon.
            if (node->icon >= 0 && node->icon < app::folder_icon::kCount)
                return m_icons[static_cast<std::size_t>(node->icon)];
            return {};
        case Qt::FontRole:
            if (node->bold) {
                // Only the weight is set; the view's font supplies family and size.
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case kCheckStateRole:
            return node->check;
        default:
            return {};
    }
}

// Views drop their indexes, selection and expansion on a reset; AfterClear must follow to complete
// it.
void CFolderTreeModel::BeforeClear() {
    beginResetModel();
}

void CFolderTreeModel::AfterClear() {
    endResetModel();
}

// Must run before the store adds the node, since Qt expects the old row count until the insertion
// ends. One row is announced at a time.
void CFolderTreeModel::BeforeInsert(engine::TreeItem parent, int row) {
    beginInsertRows(IndexOf(parent), row, row);
}

void CFolderTreeModel::AfterInsert() {
    endInsertRows();
}

void CFolderTreeModel::Changed(engine::TreeItem item) {
    const QModelIndex index = IndexOf(item);
    // No roles are named, so views refresh text, icon, font and check state alike.
    if (index.isValid())
        emit dataChanged(index, index);
}

}  // namespace velmarq::ui
