#include "pst/ndb/crc.h"

#include <isa-l/crc.h>

namespace velmarq::pst {

// The gzip CRC-32 inverts the register on entry and on exit. Entering with 0xFFFFFFFF therefore
// starts the register at 0, and inverting the result undoes the final inversion: what remains is
// the PST CRC (no inversions), at the speed of ISA-L's folding code.
std::uint32_t ComputePstCrc(std::span<const std::uint8_t> data) {
    if (data.empty())
        return 0;
    return ~crc32_gzip_refl(0xFFFFFFFFu, data.data(), data.size());
}

}  // namespace velmarq::pst
