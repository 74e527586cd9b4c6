#include "pst/core/parse_error.h"

#include <cstdio>

namespace velmarq::pst {

const char* errorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::ShortBuffer:
            return "ShortBuffer";
        case ErrorCode::ArithmeticOverflow:
            return "ArithmeticOverflow";
        case ErrorCode::OutOfRange:
            return "OutOfRange";
        case ErrorCode::ReadFailed:
            return "ReadFailed";
        case ErrorCode::OpenFailed:
            return "OpenFailed";
        case ErrorCode::HeaderBadMagic:
            return "HeaderBadMagic";
        case ErrorCode::PageBadPtype:
            return "PageBadPtype";
        case ErrorCode::PageBadCEnt:
            return "PageBadCEnt";
        case ErrorCode::PageBadCbEnt:
            return "PageBadCbEnt";
        case ErrorCode::TrailerImplausible:
            return "TrailerImplausible";
        case ErrorCode::XBlockBadBtype:
            return "XBlockBadBtype";
    }
    return "Unknown";
}

std::string ParseError::describe() const {
    char text[160];
    std::snprintf(text, sizeof text, "%s at 0x%llx: value 0x%llx, limit 0x%llx",
                  errorCodeName(code), static_cast<unsigned long long>(fileOffset),
                  static_cast<unsigned long long>(value), static_cast<unsigned long long>(limit));
    return text;
}

}  // namespace velmarq::pst
