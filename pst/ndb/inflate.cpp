#include "pst/ndb/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace velmarq::pst {

InflateResult InflateBuffer(std::span<const std::uint8_t> input, std::size_t maxOutput) {
    InflateResult result;
    if (input.empty() || input.size() > UINT_MAX)
        return result;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return result;
    zs.next_in = const_cast<Bytef*>(input.data());  // zlib does not write through next_in
    zs.avail_in = static_cast<uInt>(input.size());

    // Grow geometrically from a guess: blocks inflate to a few times their stored size.
    std::size_t capacity = std::min(maxOutput, std::max<std::size_t>(input.size() * 4, 4096));
    result.bytes.resize(capacity);
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (zs.total_out == capacity) {
            if (capacity >= maxOutput)
                break;
            capacity = std::min(maxOutput, capacity * 2);
            result.bytes.resize(capacity);
        }
        zs.next_out = result.bytes.data() + zs.total_out;
        zs.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity - zs.total_out, UINT_MAX));
        rc = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR means no progress was possible: the input ended before the stream did.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            rc = Z_BUF_ERROR;
    }
    result.complete = rc == Z_STREAM_END;
    result.bytes.resize(zs.total_out);
    inflateEnd(&zs);
    return result;
}

}  // namespace velmarq::pst
