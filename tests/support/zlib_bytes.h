// zlib streams for tests: what the builder stores in compressed blocks, and what tests expect a
// compressed block to inflate to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmarq::test {

// A zlib stream at zlib's default level, so it begins 78 9C as Outlook's compressed blocks do.
std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> plain);

// The inflated bytes, or nothing when the stream is broken, incomplete or does not inflate to
// exactly inflatedSize bytes.
std::optional<std::vector<std::uint8_t>> zlibInflate(std::span<const std::uint8_t> stream,
                                                     std::size_t inflatedSize);

}  // namespace velmarq::test
