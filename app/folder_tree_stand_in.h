// The folder tree of a frame whose windows library registered none: no items to see, but the
// folders are filed and numbered as the real tree does it, so that the recovery goes on.
#pragma once

#include <QWidget>

#include "app/folder_tree.h"
#include "app/folder_tree_core.h"

namespace velmarq::app {

class CFolderTreeStandIn final : public QWidget, public FolderTreeOperations {
    Q_OBJECT
  public:
    explicit CFolderTreeStandIn(IFolderTreeHost& host, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    engine::TreeItem ResetFolderTree() override;
    void ExpandToRootAndSelect(engine::TreeItem item) override;
    void EnableFolderTree(bool enable) override { setEnabled(enable); }
    void ClearFolderTree() override;

  private:
    engine::TreeItem m_selected = 0;
};

}  // namespace velmarq::app
