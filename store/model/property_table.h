// Properties of one object, kept sorted by key in one vector: a message has tens of them, and
// back-ends write them in key order.
#pragma once

#include <algorithm>
#include <vector>

#include "store/model/prop_value.h"
#include "store/model/store_error.h"

namespace velmarq::store {

template <class Key>
class PropertyTable {
  public:
    struct Entry {
        Key key;
        PropType type;  // the stored type: text types are Unicode
        PropValue value;
        bool operator==(const Entry&) const = default;
    };

    // Stores the value converted to the type (coerceValue), replacing what the key held.
    void set(const Key& key, PropType type, const PropValue& value) {
        if (type == PT_UNSPECIFIED)
            throw StoreError(StoreErrorCode::InvalidArgument, "a property needs a type");
        Entry entry{key, storedType(type), coerceValue(value, type)};
        const auto it = lowerBound(key);
        if (it != entries_.end() && it->key == key)
            *it = std::move(entry);
        else
            entries_.insert(it, std::move(entry));
    }

    const Entry* find(const Key& key) const {
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), key, keyLess);
        return it != entries_.end() && it->key == key ? &*it : nullptr;
    }

    bool erase(const Key& key) {
        const auto it = lowerBound(key);
        if (it == entries_.end() || !(it->key == key))
            return false;
        entries_.erase(it);
        return true;
    }

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool operator==(const PropertyTable&) const = default;

  private:
    static bool keyLess(const Entry& entry, const Key& key) { return entry.key < key; }
    typename std::vector<Entry>::iterator lowerBound(const Key& key) {
        return std::lower_bound(entries_.begin(), entries_.end(), key, keyLess);
    }

    std::vector<Entry> entries_;
};

}  // namespace velmarq::store
