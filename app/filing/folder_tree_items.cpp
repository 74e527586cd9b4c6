/*
 * Keeps the items in a hash map by number, with node 0 as an unseen top that holds the top-level
 * items, so that inserting at any level works the same way. Each node's children list is sorted by
 * name, and its `row` repeats the node's index in the parent's list. A check click changes the
 * item itself, then recomputes its ancestors from their children, then copies the state down to
 * its descendants. A listener, if set, is called around clears and insertions, and after a change
 * of text or check state.
 */
#include "app/filing/folder_tree_items.h"

#include <algorithm>

namespace velmarq::app {

namespace {

unsigned char FoldLetter(char c) {
    // Unsigned, so that the bytes of UTF-8 letters beyond ASCII sort after all ASCII ones even
    // where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

}  // namespace

int CompareFolderNames(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldLetter(a[i]);
        const unsigned char y = FoldLetter(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // Equal up to the shorter length, so the shorter name sorts first: "Mail" before "mail 2".
    return a.size() < b.size() ? -1 : 1;
}

FolderTreeItems::FolderTreeItems() {
    m_nodes.emplace(0, FolderTreeNode{});
}

void FolderTreeItems::Clear() {
    if (m_listener)
        m_listener->BeforeClear();
    m_nodes.clear();
    // The top node must be put back at once, because Root reads it with at(0), which throws when
    // it is absent.
    m_nodes.emplace(0, FolderTreeNode{});
    if (m_listener)
        m_listener->AfterClear();
}

engine::TreeItem FolderTreeItems::Insert(engine::TreeItem parent, std::string_view name, int icon) {
    if (!Find(parent))
        parent = Root();
    // This reference outlives the emplace below: an unordered_map may rehash, but its elements
    // stay where they are.
    FolderTreeNode& top = *Node(parent);
    // After every sibling that sorts before the name or equals it.
    const auto place =
        std::upper_bound(top.children.begin(), top.children.end(), name,
                         [this](std::string_view n, engine::TreeItem sibling) {
                             return CompareFolderNames(n, m_nodes.at(sibling).name) < 0;
                         });
    const int row = static_cast<int>(place - top.children.begin());
    const engine::TreeItem id = m_nextItem++;
    if (m_listener)
        m_listener->BeforeInsert(parent, row);
    FolderTreeNode node;
    node.id = id;
    node.parent = parent;
    node.name = std::string(name);
    node.text = node.name;
    node.icon = icon;
    m_nodes.emplace(id, std::move(node));
    top.children.insert(top.children.begin() + row, id);
    // Siblings from the new place on have moved by one. Inserting at row 1 among three children
    // turns the old rows 1 and 2 into 2 and 3.
    for (std::size_t i = static_cast<std::size_t>(row); i < top.children.size(); ++i)
        m_nodes.at(top.children[i]).row = static_cast<int>(i);
    if (m_listener)
        m_listener->AfterInsert();
    return id;
}

const FolderTreeNode* FolderTreeItems::Find(engine::TreeItem item) const {
    const auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : &it->second;
}

FolderTreeNode* FolderTreeItems::Node(engine::TreeItem item) {
    const auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : &it->second;
}

engine::TreeItem FolderTreeItems::Root() const {
    const auto& top = m_nodes.at(0).children;
    return top.empty() ? 0 : top.front();
}

void FolderTreeItems::SetText(engine::TreeItem item, std::string_view text, bool bold) {
    // Node(0) would find the unseen top, so 0 is ruled out first.
    FolderTreeNode* node = item ? Node(item) : nullptr;
    if (!node)
        return;
    node->text = std::string(text);
    node->bold = bold;
    if (m_listener)
        m_listener->Changed(item);
}

void FolderTreeItems::SetCheck(FolderTreeNode& node, int state) {
    // An unchanged state ends here, so the listener hears only of real changes.
    if (node.check == state)
        return;
    node.check = state;
    if (m_listener)
        m_listener->Changed(node.id);
}

void FolderTreeItems::ToggleCheck(engine::TreeItem item) {
    const FolderTreeNode* root = Find(Root());
    FolderTreeNode* node = item ? Node(item) : nullptr;
    if (!root || root->children.empty() || !node)
        return;
    // The item's own state has to be set first, as both the ancestors' and the descendants'
    // updates read it.
    SetCheck(*node, node->check == kUnchecked ? kChecked : kUnchecked);
    if (node->parent != 0)
        UpdateAncestorChecks(node->parent);
    SetChildrenCheck(*node);
}

void FolderTreeItems::UpdateAncestorChecks(engine::TreeItem parent) {
    // Each ancestor up to the top-level item follows its children; the depth is bounded by the
    // items themselves, which were inserted under existing parents only.
    for (engine::TreeItem up = parent; up != 0;) {
        FolderTreeNode& ancestor = *Node(up);
        bool allUnchecked = true;
        bool allChecked = true;
        for (const engine::TreeItem child : ancestor.children) {
            const int state = m_nodes.at(child).check;
            allUnchecked = allUnchecked && state == kUnchecked;
            allChecked = allChecked && state != kUnchecked && state != kPartlyChecked;
        }
        // Children in states 2 and 2 give 2, while 2 and 1 give 3. A child in state 3 rules out
        // both plain answers, so a partial selection carries on up to the root.
        SetCheck(ancestor, allUnchecked ? kUnchecked : allChecked ? kChecked : kPartlyChecked);
        up = ancestor.parent;
    }
}

void FolderTreeItems::SetChildrenCheck(const FolderTreeNode& node) {
    // Depth first, with a stack of our own rather than recursion.
    std::vector<engine::TreeItem> pending(node.children.rbegin(), node.children.rend());
    while (!pending.empty()) {
        FolderTreeNode& child = *Node(pending.back());
        pending.pop_back();
        SetCheck(child, node.check);
        // Pushed in reverse, so that the first child is popped first and items change in the order
        // the tree shows them.
        pending.insert(pending.end(), child.children.rbegin(), child.children.rend());
    }
}

FolderCheckStates FolderTreeItems::CheckStates() const {
    FolderCheckStates states;
    // The unseen top has a check value too, but it is no item and is left out.
    for (const auto& [id, node] : m_nodes)
        if (id != 0)
            states.emplace(id, node.check);
    return states;
}

}  // namespace velmarq::app
