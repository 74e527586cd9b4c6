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

  private:
    std::deque<NameListNode> nodes_;
};

}  // namespace velmarq::engine
