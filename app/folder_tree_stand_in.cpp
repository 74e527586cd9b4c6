#include "app/folder_tree_stand_in.h"

namespace velmarq::app {

CFolderTreeStandIn::CFolderTreeStandIn(IFolderTreeHost& host, QWidget* parent)
    : QWidget(parent), FolderTreeOperations(host) {}

engine::TreeItem CFolderTreeStandIn::ResetFolderTree() {
    m_selected = 0;
    return FolderTreeOperations::ResetFolderTree();
}

// Selecting the selected item again changes nothing, as in a tree with a view.
void CFolderTreeStandIn::ExpandToRootAndSelect(engine::TreeItem item) {
    if (item == 0 || item == m_selected || !m_core.items().Find(item))
        return;
    m_selected = item;
    m_core.OnSelchanged(item);
}

void CFolderTreeStandIn::ClearFolderTree() {
    m_selected = 0;
    FolderTreeOperations::ClearFolderTree();
}

}  // namespace velmarq::app
