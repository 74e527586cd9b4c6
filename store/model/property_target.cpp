#include "store/model/property_target.h"

namespace velmarq::store {

void setTarget(MapiMessage& message, const PropertyTarget& target, const PropValue& value) {
    if (target.isNamed())
        message.named.set(target.key(), target.type, value);
    else
        message.props.set(target.tag(), value);
}

const PropValue* getTarget(const MapiMessage& message, const PropertyTarget& target) {
    if (!target.isNamed())
        return message.props.get(target.tag());
    const auto* entry = message.named.find(target.key());
    return entry ? &entry->value : nullptr;
}

}  // namespace velmarq::store
