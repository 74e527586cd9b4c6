// The fixed-tag properties of a message, recipient row or attachment, addressed by tag. One value
// per property id; the type of the tag a value is asked by must match the stored one (an 8-bit
// text type matches the stored Unicode one, PT_UNSPECIFIED matches any).
#pragma once

#include "store/model/property_table.h"

namespace velmarq::store {

class PropertyMap {
  public:
    using Entry = PropertyTable<PropId>::Entry;

    // Throws StoreError: InvalidArgument for a named-property id (those live by key),
    // TypeMismatch as coerceValue does.
    void set(PropTag tag, const PropValue& value);
    const PropValue* get(PropTag tag) const;
    template <class T>
    const T* getAs(PropTag tag) const {
        const PropValue* value = get(tag);
        return value ? std::get_if<T>(value) : nullptr;
    }
    // The text of a text property, or "" when there is none.
    std::string text(PropTag tag) const;
    bool has(PropTag tag) const { return get(tag) != nullptr; }
    bool erase(PropTag tag) { return table_.erase(tagId(tag)); }

    const std::vector<Entry>& entries() const { return table_.entries(); }
    std::size_t size() const { return table_.size(); }
    bool empty() const { return table_.empty(); }
    bool operator==(const PropertyMap&) const = default;

  private:
    PropertyTable<PropId> table_;
};

}  // namespace velmarq::store
