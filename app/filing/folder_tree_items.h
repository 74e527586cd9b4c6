// The items of the folder tree without any widget: parents and children in sorted order, texts,
// icons and check states, and the check rules. A view shows them through a listener.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/filing/folder_tree.h"
#include "engine/core/engine_records.h"

namespace velmarq::app {

// Folder names compared with only the letters A to Z folded, byte by byte: <0, 0 or >0.
int CompareFolderNames(std::string_view a, std::string_view b);

struct FolderTreeNode {
    engine::TreeItem id = 0;
    engine::TreeItem parent = 0;  // 0 at the top level
    std::vector<engine::TreeItem> children;
    int row = 0;       // place among the parent's children
    std::string name;  // UTF-8; the order of siblings
    std::string text;  // what the tree shows
    int icon = folder_icon::kFolder;
    int check = kChecked;
    bool bold = false;
};

class FolderTreeItems {
  public:
    // Told before and after each change, so that a model can follow.
    class Listener {
      public:
        virtual ~Listener() = default;
        virtual void BeforeClear() = 0;
        virtual void AfterClear() = 0;
        virtual void BeforeInsert(engine::TreeItem parent, int row) = 0;
        virtual void AfterInsert() = 0;
        virtual void Changed(engine::TreeItem item) = 0;
    };

    FolderTreeItems();
    void SetListener(Listener* listener) { m_listener = listener; }

    // Deletes every item. Item numbers are never given twice, so an old one finds nothing.
    void Clear();
    // Inserts a checked item under `parent` (0: the top level; an unknown one: the root, else the
    // top level), after the siblings whose names sort before it or equal it.
    engine::TreeItem Insert(engine::TreeItem parent, std::string_view name, int icon);
    // The item, or null; 0 is the invisible top, whose children are the top-level items.
    const FolderTreeNode* Find(engine::TreeItem item) const;
    // The first top-level item, 0 when there is none.
    engine::TreeItem Root() const;
    void SetText(engine::TreeItem item, std::string_view text, bool bold);

    // The check click: nothing while the root has no children; else an unchecked item becomes
    // checked and any other unchecked, then its ancestors follow their children and its
    // descendants take its state.
    void ToggleCheck(engine::TreeItem item);
    FolderCheckStates CheckStates() const;

  private:
    FolderTreeNode* Node(engine::TreeItem item);
    void SetCheck(FolderTreeNode& node, int state);
    void UpdateAncestorChecks(engine::TreeItem parent);
    void SetChildrenCheck(const FolderTreeNode& node);

    std::unordered_map<engine::TreeItem, FolderTreeNode> m_nodes;
    engine::TreeItem m_nextItem = 1;
    Listener* m_listener = nullptr;
};

}  // namespace velmarq::app
