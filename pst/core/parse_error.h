// What was wrong with a structure read from the file, and where.
#pragma once

#include <cstdint>
#include <string>

namespace velmarq::pst {

// One code per thing that can be wrong; names follow the on-disk field they concern.
enum class ErrorCode : std::uint16_t {
    ShortBuffer,           // fewer bytes than the structure needs
    ArithmeticOverflow,    // offset + length or count * size does not fit in 64 bits
    OutOfRange,            // a position outside the bytes at hand
    ReadFailed,            // the operating system refused the read
    OpenFailed,            // the source file could not be opened
    HeaderBadMagic,        // dwMagic is not "!BDN"
    PageBadPtype,          // ptype / ptypeRepeat of a B-tree page
    PageBadCEnt,           // cEnt above cEntMax or the page's room
    PageBadCbEnt,          // cbEnt not the entry size of the layout
    TrailerImplausible,    // a block trailer with cb, wSig or bid out of bounds
    XBlockBadBtype,        // an XBLOCK / XXBLOCK whose btype is not 0x01
    SubnodeBlockBadBtype,  // an SLBLOCK / SIBLOCK whose btype and cLevel are not 02 00 / 02 01
    SubnodeBlockCycle,     // a sub-node block listed again by its own descendants, or too deep
    SubnodeMissing,        // an HNID or nid that names no sub-node of the node
    HnHdrBadSig,           // HNHDR bSig is not 0xEC, or bClientSig is neither 0xBC nor 0x7C
    HnPageMissing,         // a heap id names a page the node's data does not have
    HnHdrBadIbHnpm,        // ibHnpm leaves no room for the HNPAGEMAP in its page
    HidBadIndex,           // hidIndex 0, or an rgibAlloc entry beyond the page
    HnAllocBadRange,       // rgibAlloc start above end, or end past the page map
    HnidNotHid,            // an HNID of another NID type where a heap id is required
    BthHeaderBadType,      // BTHHEADER bType is not 0xB5
    BthHeaderBadLevels,    // bIdxLevels deeper than any heap holds
    TcInfoBadType,         // TCINFO bType is not 0x7C
    TcInfoBadCCols,        // cCols 0, or more column descriptors than the TCINFO item holds
    TcInfoBadRgibBm,       // rgib[TCI_bm], the row size, below the 4 bytes of dwRowID
    NodeDataMissing,       // a node without a readable data block
    NodeWorkCapExceeded,   // decoding one node would take more bytes than its cap
    NameMapMissing,        // no copy of the name-to-id map node gave an entry stream
    NodeNotAnItem,         // a node whose data is not a property context with a row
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
