#include "tests/support/zlib_bytes.h"

#include <zlib.h>

#include <cstdlib>

namespace velmarq::test {

std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> plain) {
    uLongf size = compressBound(plain.size());
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
        std::abort();  // only out of memory, which a test cannot recover from
    out.resize(size);
    return out;
}

std::optional<std::vector<std::uint8_t>> zlibInflate(std::span<const std::uint8_t> stream,
                                                     std::size_t inflatedSize) {
    // One byte of room more than expected, so that a stream inflating to more is caught.
    std::vector<std::uint8_t> out(inflatedSize + 1);
    uLongf size = out.size();
    if (uncompress(out.data(), &size, stream.data(), stream.size()) != Z_OK || size != inflatedSize)
        return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace velmarq::test
