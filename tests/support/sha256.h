// SHA-256 digests of bytes and files, for comparing attachment contents across readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace velmarq::test {

// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);
// The digest of a file's bytes; empty when it cannot be read.
std::string Sha256OfFile(const std::filesystem::path& path);

}  // namespace velmarq::test
