// What the dispatcher and its named rules share while one row is read.
#pragma once

#include <memory>

#include "pst/item/property_dispatch.h"

namespace velmarq::pst {

struct DispatchState {
    DecodedItem& item;
    AttachmentRecord* attachment;  // null for the item's own context
    const ParseSettings& settings;
    // The row is the caller's to give up: an attachment's content moves into its record instead
    // of being copied.
    bool rowGivenUp = false;
    bool classMet = false;  // the first 0x001A of a row wins
    // The appointment's time cells, resolved when the row is done (order-independent).
    const PropertyCell* start = nullptr;      // 0x820D
    const PropertyCell* end = nullptr;        // 0x820E
    const PropertyCell* clipStart = nullptr;  // 0x8235
    const PropertyCell* clipEnd = nullptr;    // 0x8236
    bool recurring = false;                   // 0x8223 nonzero
};

template <class R>
R& ensure(std::unique_ptr<R>& record) {
    if (!record)
        record = std::make_unique<R>();
    return *record;
}

inline bool hasValue(const PropertyCell& cell) {
    return cell.state == ValueState::Present;
}

}  // namespace velmarq::pst
