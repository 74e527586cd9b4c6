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
        case ErrorCode::SubnodeBlockBadBtype:
            return "SubnodeBlockBadBtype";
        case ErrorCode::SubnodeBlockCycle:
            return "SubnodeBlockCycle";
        case ErrorCode::SubnodeMissing:
            return "SubnodeMissing";
        case ErrorCode::HnHdrBadSig:
            return "HnHdrBadSig";
        case ErrorCode::HnPageMissing:
            return "HnPageMissing";
        case ErrorCode::HnHdrBadIbHnpm:
            return "HnHdrBadIbHnpm";
        case ErrorCode::HidBadIndex:
            return "HidBadIndex";
        case ErrorCode::HnAllocBadRange:
            return "HnAllocBadRange";
        case ErrorCode::HnidNotHid:
            return "HnidNotHid";
        case ErrorCode::BthHeaderBadType:
            return "BthHeaderBadType";
        case ErrorCode::BthHeaderBadLevels:
            return "BthHeaderBadLevels";
        case ErrorCode::TcInfoBadType:
            return "TcInfoBadType";
        case ErrorCode::TcInfoBadCCols:
            return "TcInfoBadCCols";
        case ErrorCode::TcInfoBadRgibBm:
            return "TcInfoBadRgibBm";
        case ErrorCode::NodeDataMissing:
            return "NodeDataMissing";
        case ErrorCode::NodeWorkCapExceeded:
            return "NodeWorkCapExceeded";
        case ErrorCode::NameMapMissing:
            return "NameMapMissing";
        case ErrorCode::NodeNotAnItem:
            return "NodeNotAnItem";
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
