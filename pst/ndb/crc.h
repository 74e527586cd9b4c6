// The [MS-PST] CRC: CRC-32 with the reflected polynomial 0xEDB88320, register starting at 0 and no
// final inversion.
#pragma once

#include <cstdint>
#include <span>

namespace velmarq::pst {

std::uint32_t ComputePstCrc(std::span<const std::uint8_t> data);

}  // namespace velmarq::pst
