// Writing a run of bytes to an open file descriptor whole, as write(2) may take fewer at a time or
// be interrupted by a signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmarq::platform {

// Writes the bytes at the descriptor's position; returns how many were written, all of them
// unless a write failed (a full disk).
std::size_t WriteAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace velmarq::platform
