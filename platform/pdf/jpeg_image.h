// JPEG through libjpeg: decoding a file's bytes into a cairo image that carries those bytes for
// the PDF, and encoding pixels (for images we make ourselves).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace velmarq::platform {

// The largest image taken, per side and in pixels: a damaged header must not claim gigabytes.
inline constexpr std::uint32_t kMaxJpegSide = 10000;
inline constexpr std::uint64_t kMaxJpegPixels = 25'000'000;

// A cairo RGB24 image of the whole JPEG, with the JPEG's own bytes attached so that a PDF embeds
// them rather than the pixels; nullptr when the bytes are not a complete, clean JPEG (libjpeg
// reports any damage, even one it could draw around, and any is refused) or the image is larger
// than the limits above. The caller owns the surface.
cairo_surface_t* DecodeJpeg(std::span<const std::uint8_t> jpeg);

// A baseline JPEG of width x height pixels given row by row with components bytes each: 1 grey,
// 3 RGB, or 4 CMYK (written with Adobe's marker, so stored as given: Adobe's own files hold the
// values inverted); empty when the sizes do not match the pixels.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, int components,
                                     std::span<const std::uint8_t> pixels, int quality);

}  // namespace velmarq::platform
