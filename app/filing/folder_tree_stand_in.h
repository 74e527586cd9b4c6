// The folder tree of a frame whose windows library registered none: no items to see, but the
// folders are filed and numbered as the real tree does it, so that the recovery goes on.
#pragma once

#include <QWidget>

#include "app/filing/folder_tree.h"
#include "app/filing/folder_tree_core.h"

namespace velmarq::app {

class CFolderTreeStandIn final : public QWidget, public FolderTreeOperations {
    Q_OBJECT
  public:
    explicit CFolderTreeStandIn(IFolderTreeHost& host, QWidget* parent = nullptr)
        : QWidget(parent), FolderTreeOperations(host) {}

    QWidget* Widget() override { return this; }
    // Without a view every selection is the frame's own; it acts once the load has ended.
    void ExpandToRootAndSelect(engine::TreeItem item) override {
        if (item != 0 && m_core.items().Find(item))
            m_core.OnSelchanged(item);
    }
    void EnableFolderTree(bool enable) override { setEnabled(enable); }
};

}  // namespace velmarq::app
