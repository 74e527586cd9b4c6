// A list of names (folder-path components, temporary file paths), UTF-8, newest first.
#pragma once

#include <deque>
#include <string>

namespace velmarq::engine {

struct NameListNode {
    std::string name;
};

class NameList {
  public:
    // Puts the name at the head of the list.
    void PushNameNode(std::string name) { nodes_.push_front({std::move(name)}); }
    const std::deque<NameListNode>& nodes() const { return nodes_; }
    bool empty() const { return nodes_.empty(); }
    void clear() { nodes_.clear(); }
    // Takes the first node of that name out of the list; false when there is none.
    bool Remove(const std::string& name) {
        for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
            if (it->name == name) {
                nodes_.erase(it);
                return true;
            }
        }
        return false;
    }

  private:
    std::deque<NameListNode> nodes_;
};

}  // namespace velmarq::engine
