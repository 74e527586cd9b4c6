// What was wrong with a structure read from the file, and where.
#pragma once

#include <cstdint>
#include <string>

namespace velmarq::pst {

// One code per thing that can be wrong; names follow the on-disk field they concern.
enum class ErrorCode : std::uint16_t {
    ShortBuffer,         // fewer bytes than the structure needs
    ArithmeticOverflow,  // offset + length or count * size does not fit in 64 bits
    OutOfRange,          // a position outside the bytes at hand
    ReadFailed,          // the operating system refused the read
    OpenFailed,          // the source file could not be opened
    HeaderBadMagic,      // dwMagic is not "!BDN"
    PageBadPtype,        // ptype / ptypeRepeat of a B-tree page
    PageBadCEnt,         // cEnt above cEntMax or the page's room
    PageBadCbEnt,        // cbEnt not the entry size of the layout
    TrailerImplausible,  // a block trailer with cb, wSig or bid out of bounds
    XBlockBadBtype,      // an XBLOCK / XXBLOCK whose btype is not 0x01
};

const char* errorCodeName(ErrorCode code);

struct ParseError {
    ErrorCode code;
    std::uint64_t fileOffset = 0;  // where in the source file the bad value sits
    std::uint64_t value = 0;       // the value found
    std::uint64_t limit = 0;       // the bound it broke (0 when none applies)

    // "PageBadCEnt at 0x7e00: value 0x1f3, limit 0x14"
    std::string describe() const;
};

}  // namespace velmarq::pst
