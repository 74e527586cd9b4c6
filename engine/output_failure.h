// Failures of the new file itself (it cannot be made or written, the disk is full, the ANSI
// layout's size limit) end a save at once; any other store failure concerns one value or item.
#pragma once

#include "store/model/store_error.h"

namespace velmarq::engine {

inline bool IsOutputFailure(const store::StoreError& error) {
    return store::isOutputFailure(error.code());
}

inline bool IsOutputSizeLimit(const store::StoreError& error) {
    return error.code() == store::StoreErrorCode::OutputSizeLimit;
}

}  // namespace velmarq::engine
