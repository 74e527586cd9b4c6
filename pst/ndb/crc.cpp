#include "pst/ndb/crc.h"

#include <zlib.h>

namespace velmarq::pst {

// zlib's crc32 inverts the register on entry and on exit. Entering with 0xFFFFFFFF therefore starts
// the register at 0, and inverting the result undoes the final inversion: what remains is the
// [MS-PST] CRC, computed at zlib's speed (several times a table loop's).
std::uint32_t ComputePstCrc(std::span<const std::uint8_t> data) {
    if (data.empty())
        return 0;  // zlib answers a null buffer with 0, which would invert to ~0
    const auto crc = crc32_z(0xFFFFFFFFul, data.data(), data.size());
    return static_cast<std::uint32_t>(~crc);
}

}  // namespace velmarq::pst
