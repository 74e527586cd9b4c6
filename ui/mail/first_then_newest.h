// Items kept in the order "the first one stays on top, the later ones follow newest first", at a
// constant cost per added item: they are stored in the order they came and read from the back.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>

namespace velmarq::ui {

template <class T>
class FirstThenNewest {
  public:
    // Adds the item and returns the position it shows at: 0 for the first, else 1.
    std::size_t Add(T item) {
        m_items.push_back(std::move(item));
        return m_items.size() == 1 ? 0 : 1;
    }

    // The item shown at that position (0 to size() - 1).
    const T& At(std::size_t position) const {
        return m_items[position == 0 ? 0 : m_items.size() - position];
    }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void Clear() { std::deque<T>().swap(m_items); }

  private:
    // A deque: adding never moves the items already held.
    std::deque<T> m_items;
};

}  // namespace velmarq::ui
