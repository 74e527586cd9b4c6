// The three on-disk layouts of a PST file as one runtime value. Everything that differs between
// ANSI, Unicode and Unicode 4 KB files (identifier width, page size, block alignment, trailer and
// entry shapes, header offsets) is a field here; readers and writers take a Layout and have one
// code path.
#pragma once

#include <cstdint>

namespace velmarq::pst {

// The source file's kind as format detection reports it.
enum PstKind : int {
    PST_KIND_NONE = 0,
    PST_KIND_ANSI = 1,
    PST_KIND_UNICODE = 2,  // both page sizes; 4 KB pages are told apart by a flag
};

// bCryptMethod. A value other than these is kept as read and means "no decoding".
using CryptMethod = std::uint8_t;
inline constexpr CryptMethod NDB_CRYPT_NONE = 0;
inline constexpr CryptMethod NDB_CRYPT_PERMUTE = 1;
inline constexpr CryptMethod NDB_CRYPT_CYCLIC = 2;

enum class LayoutKind : std::uint8_t { Ansi, Unicode, Unicode4k };

// Page types of B-tree pages (PAGETRAILER ptype).
inline constexpr std::uint8_t kPtypeBbt = 0x80;
inline constexpr std::uint8_t kPtypeNbt = 0x81;

struct BtPageShape {
    std::uint32_t size;            // page size
    std::uint32_t entriesEnd;      // rgentries occupy [0, entriesEnd)
    std::uint32_t cEnt;            // offset of cEnt
    std::uint32_t cEntMax;         // offset of cEntMax
    std::uint32_t countWidth;      // width of cEnt and cEntMax (1, or 2 in 4 KB pages)
    std::uint32_t cbEnt;           // offset of cbEnt
    std::uint32_t cLevel;          // offset of cLevel
    std::uint32_t zeroAfterLevel;  // byte tested for 0 after the level (== cLevel except 4 KB)
    std::uint32_t ptype;           // offset of the PAGETRAILER (ptype is its first byte)
    std::uint32_t wSig;
    std::uint32_t dwCrc;
    std::uint32_t bid;
    std::uint32_t crcCovered;  // bytes [0, crcCovered) are covered by dwCRC
};

struct BlockTrailerShape {
    std::uint32_t size;  // 12, 16 or 24 bytes
    std::uint32_t cb;    // offsets within the trailer
    std::uint32_t wSig;
    std::uint32_t dwCrc;
    std::uint32_t bid;
    std::uint32_t cbInflated;  // 4 KB layout only; 0 when absent
    std::uint32_t gridOffset;  // a trailer starts this many bytes past a multiple of 16
};

struct HeaderShape {
    std::uint32_t nbtRootIb;    // BREFNBT.ib
    std::uint32_t bbtRootBid;   // BREFBBT.bid
    std::uint32_t bbtRootIb;    // BREFBBT.ib
    std::uint32_t cryptMethod;  // bCryptMethod
    std::uint16_t wVer;         // the version a writer stamps
};

struct Layout {
    LayoutKind kind;
    std::uint32_t idWidth;         // bytes of a block id, node id or file offset
    std::uint32_t blockAlignment;  // data blocks start on multiples of this
    BtPageShape page;
    BlockTrailerShape trailer;
    HeaderShape header;
    std::uint32_t btEntrySize;   // BTENTRY (intermediate pages)
    std::uint32_t bbtEntrySize;  // BBTENTRY (block-tree leaves)
    std::uint32_t nbtEntrySize;  // NBTENTRY (node-tree leaves)
    std::uint32_t nbtLeafMax;    // cEntMax of an NBT leaf page
    std::uint32_t bbtLeafMax;    // cEntMax of a BBT leaf page
    std::uint32_t btEntryMax;    // cEntMax of an intermediate page
    std::uint32_t maxBlockData;  // the largest cb a block trailer can carry

    // The largest block a reader accepts, as stored and once inflated: 8,180 bytes in ANSI and
    // Unicode files (a few bytes more than either layout writes), and in 4 KB-page files what the
    // trailer's 16-bit cb allows, where Outlook stores blocks of up to 65,512 bytes.
    static constexpr std::uint32_t kMaxSmallPageBlock = 8180;
    std::uint32_t maxReadableBlock() const {
        return isUnicode4k() ? maxBlockData : kMaxSmallPageBlock;
    }
    // The largest block of any layout.
    static constexpr std::uint32_t kMaxAnyBlock = 65536 - 24;

    bool isAnsi() const { return kind == LayoutKind::Ansi; }
    bool isUnicode4k() const { return kind == LayoutKind::Unicode4k; }
    PstKind pstKind() const { return isAnsi() ? PST_KIND_ANSI : PST_KIND_UNICODE; }
    // Bytes a block of cb data bytes occupies on disk: data, padding and trailer, aligned.
    std::uint64_t blockSpan(std::uint32_t cb) const;

    static const Layout& ansi();
    static const Layout& unicode();
    static const Layout& unicode4k();
    // The layout chosen by format detection; nullptr for PST_KIND_NONE.
    static const Layout* forKind(PstKind kind, bool unicode4kPages);
};

const char* layoutName(LayoutKind kind);

}  // namespace velmarq::pst
