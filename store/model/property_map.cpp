#include "store/model/property_map.h"

namespace velmarq::store {

void PropertyMap::set(PropTag tag, const PropValue& value) {
    if (isNamedId(tagId(tag)))
        throw StoreError(StoreErrorCode::InvalidArgument,
                         tagText(tag) + " is a named-property id; set it by its name");
    table_.set(tagId(tag), tagType(tag), value);
}

const PropValue* PropertyMap::get(PropTag tag) const {
    const Entry* entry = table_.find(tagId(tag));
    if (entry == nullptr)
        return nullptr;
    if (tagType(tag) != PT_UNSPECIFIED && storedType(tagType(tag)) != entry->type)
        return nullptr;
    return &entry->value;
}

std::string PropertyMap::text(PropTag tag) const {
    const auto* value = getAs<std::string>(tag);
    return value ? *value : std::string();
}

}  // namespace velmarq::store
