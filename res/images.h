// The images built into the program.
#pragma once

#include <cstdint>
#include <span>

namespace velmarq::res {

// The logo, a JPEG of 256 x 160 pixels (res/logo.jpg).
std::span<const std::uint8_t> LogoJpeg();

}  // namespace velmarq::res
