// The two block encodings of [MS-PST]: permutation (NDB_CRYPT_PERMUTE) and cyclic
// (NDB_CRYPT_CYCLIC).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pst/ndb/layout.h"

namespace velmarq::pst {

extern const std::array<std::uint8_t, 768> kMpbbCrypt;

void EncodePermute(std::span<std::uint8_t> data);
void DecodePermute(std::span<std::uint8_t> data);
// NDB_CRYPT_CYCLIC with a 32-bit key; the same transform encodes and decodes.
void DecodeCyclic(std::span<std::uint8_t> data, std::uint32_t key);

// Undoes the file's encoding in place; the cyclic key is the low 32 bits of the block id. Any
// method other than 1 and 2 leaves the bytes as they are.
void DecodePstBlock(std::span<std::uint8_t> data, CryptMethod method, std::uint64_t bid);
void EncodePstBlock(std::span<std::uint8_t> data, CryptMethod method, std::uint64_t bid);

}  // namespace velmarq::pst
