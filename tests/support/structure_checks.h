// What a reader that trusts nothing would see of one page or block of a file: whether it is
// there, and whether its signature and CRC agree with its bytes and its offset.
#pragma once

#include <cstdint>
#include <span>

#include "pst/ndb/block_trailer.h"
#include "pst/ndb/bt_page.h"

namespace velmarq::test {

struct PageCheck {
    bool present = false;  // the whole page lies inside the file
    pst::BtPageTrailer trailer;
    bool sigMatches = false;  // wSig is the signature of the page's offset and bid
    bool crcMatches = false;
    bool valid() const { return present && sigMatches && crcMatches; }
};

PageCheck checkPage(const pst::Layout& layout, std::span<const std::uint8_t> file,
                    std::uint64_t ib);

struct BlockCheck {
    bool present = false;  // data and trailer lie inside the file
    pst::BlockTrailer trailer;
    std::uint64_t trailerIb = 0;
    bool plausible = false;     // as the whole-file scan judges a trailer
    bool startMatches = false;  // counting back from the trailer leads to the block's start
    bool sigMatches = false;
    bool crcMatches = false;
    std::span<const std::uint8_t> stored;  // the cb data bytes
    bool valid() const { return present && plausible && startMatches && sigMatches && crcMatches; }
};

// The block of cb stored bytes whose data starts at ib.
BlockCheck checkBlock(const pst::Layout& layout, std::span<const std::uint8_t> file,
                      std::uint64_t ib, std::uint32_t cb);

}  // namespace velmarq::test
