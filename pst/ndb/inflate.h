// Inflating zlib-compressed blocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmarq::pst {

// A block begins with this zlib header (deflate, default compression) when it is compressed.
inline bool startsWithZlibHeader(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x78 && bytes[1] == 0x9C;
}

struct InflateResult {
    std::vector<std::uint8_t> bytes;  // what could be inflated, complete or not
    bool complete = false;            // the stream ended properly within the input and the limit
};

// Inflates the zlib stream in `input`, producing at most maxOutput bytes (a longer stream is
// incomplete, never an overrun).
InflateResult InflateBuffer(std::span<const std::uint8_t> input, std::size_t maxOutput);

}  // namespace velmarq::pst
