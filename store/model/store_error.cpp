#include "store/model/store_error.h"

#include <system_error>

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

StoreError::StoreError(StoreErrorCode code, const std::string& message, int errorNumber,
                       std::filesystem::path file)
    : std::runtime_error(std::string(storeErrorCodeName(code)) + ": " + message),
      code_(code),
      errorNumber_(errorNumber),
      message_(message),
      file_(std::move(file)) {}

std::string StoreError::cause() const {
    if (errorNumber_ != 0)
        return std::error_code(errorNumber_, std::generic_category()).message();
    // Each layer puts what it was doing before the words of the layer below.
    const std::size_t last = message_.rfind(": ");
    return last == std::string::npos ? message_ : message_.substr(last + 2);
}

StoreError StoreError::ofFile(const std::filesystem::path& path) const {
    return StoreError(code_, message_, errorNumber_, file_.empty() ? path : file_);
}

std::string StoreError::userText() const {
    return file_.empty() ? cause() : file_.string() + ": " + cause();
}

}  // namespace velmarq::store
