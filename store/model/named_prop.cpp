#include "store/model/named_prop.h"

#include <cstdio>

#include "store/model/store_error.h"

namespace velmarq::store {

std::string NamedPropKey::text() const {
    if (const auto* lidValue = std::get_if<std::uint32_t>(&name)) {
        char digits[12];
        std::snprintf(digits, sizeof digits, "0x%04X", static_cast<unsigned>(*lidValue));
        return set.text() + "/" + digits;
    }
    return set.text() + "/\"" + std::get<std::string>(name) + "\"";
}

PropId NameRegistry::idFor(const NamedPropKey& key) {
    if (const auto found = find(key))
        return *found;
    // 0xFFFF is not a usable property id.
    if (keys_.size() >= 0xFFFF - kFirstNamedId)
        throw StoreError(StoreErrorCode::NameMapFull,
                         "no named-property id left for " + key.text());
    const auto id = static_cast<PropId>(kFirstNamedId + keys_.size());
    keys_.push_back(key);
    ids_.emplace(key, id);
    return id;
}

std::optional<PropId> NameRegistry::find(const NamedPropKey& key) const {
    const auto it = ids_.find(key);
    if (it == ids_.end())
        return std::nullopt;
    return it->second;
}

const NamedPropKey* NameRegistry::keyOf(PropId id) const {
    if (id < kFirstNamedId || std::size_t{id} - kFirstNamedId >= keys_.size())
        return nullptr;
    return &keys_[id - kFirstNamedId];
}

}  // namespace velmarq::store
