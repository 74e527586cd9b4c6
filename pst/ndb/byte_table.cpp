#include "pst/ndb/byte_table.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velmarq::pst {

namespace {

#if defined(__x86_64__)
// 64 bytes in a few instructions where the processor has byte permutes across a 128-byte table:
// the low seven bits of each byte pick from both halves of the table, its top bit picks the half.
// Gives back how many bytes it mapped, a multiple of 64.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t mapWide(
    const std::uint8_t (&table)[256], std::uint8_t* at, std::size_t size) {
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    std::size_t done = 0;
    for (; size - done >= 64; done += 64) {
        const __m512i in = _mm512_loadu_si512(at + done);
        const __m512i low = _mm512_permutex2var_epi8(t0, in, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, in, t3);
        _mm512_storeu_si512(at + done, _mm512_mask_blend_epi8(_mm512_movepi8_mask(in), low, high));
    }
    return done;
}

const bool kHaveWide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                       __builtin_cpu_supports("avx512vbmi");
#endif

}  // namespace

ByteTable::ByteTable(std::span<const std::uint8_t, 256> table)
    : pairs_(new std::uint16_t[std::size_t{1} << 16]) {
    std::copy(table.begin(), table.end(), bytes_);
    for (std::uint32_t pair = 0; pair < (1u << 16); ++pair)
        pairs_[pair] = static_cast<std::uint16_t>(table[pair & 0xFF] | table[pair >> 8] << 8);
}

void ByteTable::map(std::span<std::uint8_t> data) const {
    std::uint8_t* at = data.data();
    std::size_t left = data.size();
#if defined(__x86_64__)
    if (kHaveWide && left >= 64) {
        const std::size_t done = mapWide(bytes_, at, left);
        at += done;
        left -= done;
    }
#endif
    const std::uint16_t* pairs = pairs_.get();
    // Little- or big-endian alike: each pair's two bytes keep their places in the word.
    for (; left >= 8; at += 8, left -= 8) {
        std::uint16_t word[4];
        std::memcpy(word, at, 8);
        for (std::uint16_t& pair : word)
            pair = pairs[pair];
        std::memcpy(at, word, 8);
    }
    for (; left > 0; ++at, --left)
        *at = bytes_[*at];
}

}  // namespace velmarq::pst
