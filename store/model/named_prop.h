// Named properties: a property set and either a numeric name (LID) or a string name. A message
// keeps them by key; each store or file maps keys to ids from 0x8000 up through a NameRegistry.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "store/model/guid.h"
#include "store/model/prop_types.h"

namespace velmarq::store {

struct NamedPropKey {
    Guid set;
    std::variant<std::uint32_t, std::string> name;  // LID, or string name (case-sensitive)

    static NamedPropKey lid(const Guid& set, std::uint32_t lid) { return {set, lid}; }
    static NamedPropKey string(const Guid& set, std::string name) { return {set, std::move(name)}; }

    // "{00062008-0000-0000-C000-000000000046}/0x8514" or ".../\"Keywords\"".
    std::string text() const;

    auto operator<=>(const NamedPropKey&) const = default;
};

// Hands out property ids for named properties the way a PST name-to-id map or an MSG file's
// `__nameid_version1.0` storage numbers them: 0x8000 plus the key's index, in the order first
// asked.
class NameRegistry {
  public:
    // The key's id, assigning the next one for a new key. Throws StoreError (NameMapFull) when
    // all 0x7FFF ids are taken.
    PropId idFor(const NamedPropKey& key);
    std::optional<PropId> find(const NamedPropKey& key) const;
    // The key of an id handed out before, or null.
    const NamedPropKey* keyOf(PropId id) const;
    // Keys in id order.
    const std::vector<NamedPropKey>& keys() const { return keys_; }

  private:
    std::vector<NamedPropKey> keys_;
    std::map<NamedPropKey, PropId> ids_;
};

}  // namespace velmarq::store
