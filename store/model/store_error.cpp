#include "store/model/store_error.h"

namespace velmarq::store {

const char* storeErrorCodeName(StoreErrorCode code) {
    switch (code) {
        case StoreErrorCode::InvalidArgument:
            return "InvalidArgument";
        case StoreErrorCode::TypeMismatch:
            return "TypeMismatch";
        case StoreErrorCode::UnknownProperty:
            return "UnknownProperty";
        case StoreErrorCode::NotFound:
            return "NotFound";
        case StoreErrorCode::NotSaved:
            return "NotSaved";
        case StoreErrorCode::NameMapFull:
            return "NameMapFull";
        case StoreErrorCode::Io:
            return "Io";
        case StoreErrorCode::OutputFile:
            return "OutputFile";
        case StoreErrorCode::OutputSizeLimit:
            return "OutputSizeLimit";
        case StoreErrorCode::InvalidState:
            return "InvalidState";
        case StoreErrorCode::Injected:
            return "Injected";
    }
    return "?";
}

bool isOutputFailure(StoreErrorCode code) {
    return code == StoreErrorCode::OutputFile || code == StoreErrorCode::OutputSizeLimit;
}

StoreError::StoreError(StoreErrorCode code, const std::string& message, int errorNumber)
    : std::runtime_error(std::string(storeErrorCodeName(code)) + ": " + message),
      code_(code),
      errorNumber_(errorNumber) {}

}  // namespace velmarq::store
