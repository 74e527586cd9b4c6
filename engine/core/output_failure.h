// Failures of the new file itself (it cannot be made or written, the disk is full, the ANSI
// layout's size limit), and of the destination of a save as files, end a save at once; any other
// store failure concerns one value or item.
#pragma once

#include <cerrno>

#include "store/model/store_error.h"

namespace velmarq::engine {

inline bool IsOutputFailure(const store::StoreError& error) {
    return store::isOutputFailure(error.code());
}

inline bool IsOutputSizeLimit(const store::StoreError& error) {
    return error.code() == store::StoreErrorCode::OutputSizeLimit;
}

// A file or folder of a save as files failed because of where it goes, not because of its mail:
// no space, a read-only or refusing file system, the folder gone. Every later file would fail
// alike, so the save ends as a save into a new PST does. errorNumber: the system's errno.
inline bool IsDestinationErrorNumber(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
        case EDQUOT:
        case EROFS:
        case EACCES:
        case EPERM:
        case ENOENT:
        case ENOTDIR:
            return true;
        default:
            return false;
    }
}

inline bool IsDestinationFailure(const store::StoreError& error) {
    return error.code() == store::StoreErrorCode::OutputFile &&
           IsDestinationErrorNumber(error.errorNumber());
}

}  // namespace velmarq::engine
