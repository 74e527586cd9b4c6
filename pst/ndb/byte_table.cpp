#include "pst/ndb/byte_table.h"

#include <algorithm>
#include <cstring>

namespace velmarq::pst {

ByteTable::ByteTable(std::span<const std::uint8_t, 256> table)
    : pairs_(new std::uint16_t[std::size_t{1} << 16]) {
    std::copy(table.begin(), table.end(), bytes_);
    for (std::uint32_t pair = 0; pair < (1u << 16); ++pair)
        pairs_[pair] = static_cast<std::uint16_t>(table[pair & 0xFF] | table[pair >> 8] << 8);
}

void ByteTable::map(std::span<std::uint8_t> data) const {
    std::uint8_t* at = data.data();
    std::size_t left = data.size();
    const std::uint16_t* pairs = pairs_.get();
    // Little- or big-endian alike: each pair's two bytes keep their places in the word.
    for (; left >= 8; at += 8, left -= 8) {
        std::uint16_t word[4];
        std::memcpy(word, at, 8);
        for (std::uint16_t& pair : word)
            pair = pairs[pair];
        std::memcpy(at, word, 8);
    }
    for (; left > 0; ++at, --left)
        *at = bytes_[*at];
}

}  // namespace velmarq::pst
