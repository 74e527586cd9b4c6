#include "pst/scan/range_crc.h"

#include <zlib.h>

#include <array>
#include <cstdlib>

#include "pst/core/endian.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velmarq::pst {

namespace {

constexpr std::uint32_t kPoly = 0xEDB88320;  // reflected

// Slice-by-8 tables: table[k][b] is byte b followed by k zero bytes. Ranges here are short (a
// stride, or the few bytes after one), where a call into zlib costs more than the work.
struct SliceTables {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    SliceTables() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? kPoly ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (std::size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};
const SliceTables kTables;

// Continues a raw CRC over n bytes.
std::uint32_t crcUpdate(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    const auto& t = kTables.t;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = loadLe<std::uint32_t>(p) ^ crc;
        const std::uint32_t hi = loadLe<std::uint32_t>(p + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; n > 0; --n, ++p)
        crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
    return crc;
}

// x^(8n) modulo the polynomial (reflected) for every n up to kMaxRange.
const std::vector<std::uint32_t>& powers() {
    static const std::vector<std::uint32_t> ops = [] {
        std::vector<std::uint32_t> t(RangeCrc::kMaxRange + 1);
        for (std::size_t n = 0; n < t.size(); ++n)
            t[n] = static_cast<std::uint32_t>(crc32_combine_gen(static_cast<z_off_t>(n)));
        return t;
    }();
    return ops;
}

#if defined(__x86_64__)
// A carry-less product of two reflected values (or the sum of several) modulo the polynomial.
// Shifted left by one, the product holds the low 32 coefficients (reflected) in its upper half and
// the upper 32 in its lower half; those are multiplied by x^32 modulo the polynomial, which is
// what a CRC update of four zero bytes does: one slice-by-4 step.
std::uint32_t reduceProduct(std::uint64_t product) {
    const std::uint64_t t = product << 1;
    const auto low = static_cast<std::uint32_t>(t);
    const auto& tables = kTables.t;
    return static_cast<std::uint32_t>(t >> 32) ^ tables[3][low & 0xFF] ^
           tables[2][(low >> 8) & 0xFF] ^ tables[1][(low >> 16) & 0xFF] ^ tables[0][low >> 24];
}

// a * b modulo the polynomial, both reflected.
__attribute__((target("pclmul"))) std::uint32_t multiplyClmul(std::uint32_t a, std::uint32_t b) {
    const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                 _mm_cvtsi32_si128(static_cast<int>(b)), 0);
    return reduceProduct(static_cast<std::uint64_t>(_mm_cvtsi128_si64(product)));
}

// P at the end of every stride, three times as fast as table lookups. The CRC of a stride after
// P is P * x^512 plus, for each of its sixteen 32-bit words w_i, w_i * x^(32 (16 - i)); the
// products are summed unreduced and reduced once, so only one reduction per stride waits on the
// one before.
__attribute__((target("pclmul,sse4.1"))) void stridePrefixesClmul(const std::uint8_t* data,
                                                                  std::size_t strides,
                                                                  std::uint32_t* prefix) {
    static_assert(RangeCrc::kStride == 64);
    const auto& x8n = powers();
    __m128i wordPowers[8];  // words 2j and 2j + 1
    for (std::size_t j = 0; j < 8; ++j)
        wordPowers[j] = _mm_set_epi64x(x8n[4 * (16 - (2 * j + 1))], x8n[4 * (16 - 2 * j)]);
    const __m128i stridePower = _mm_cvtsi32_si128(static_cast<int>(x8n[64]));
    std::uint32_t p = prefix[0];
    for (std::size_t k = 0; k < strides; ++k) {
        const std::uint8_t* stride = data + k * RangeCrc::kStride;
        __m128i even = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(p)), stridePower, 0);
        __m128i odd = _mm_setzero_si128();
        for (std::size_t j = 0; j < 8; ++j) {
            // Two words, each widened to 64 bits.
            const __m128i words = _mm_cvtepu32_epi64(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(stride + 8 * j)));
            even = _mm_xor_si128(even, _mm_clmulepi64_si128(words, wordPowers[j], 0x00));
            odd = _mm_xor_si128(odd, _mm_clmulepi64_si128(words, wordPowers[j], 0x11));
        }
        p = reduceProduct(static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_xor_si128(even, odd))));
        prefix[k + 1] = p;
    }
}

const bool kHaveClmul = __builtin_cpu_supports("pclmul");
const bool kHaveClmulPrefixes = kHaveClmul && __builtin_cpu_supports("sse4.1");
#endif

// crc * x^(8n): what the CRC of a range becomes when n more bytes follow it, less their own CRC.
std::uint32_t shift(std::uint32_t crc, std::size_t n) {
#if defined(__x86_64__)
    if (kHaveClmul)
        return multiplyClmul(powers()[n], crc);
#endif
    return static_cast<std::uint32_t>(crc32_combine_op(crc, 0, powers()[n]));
}

}  // namespace

std::uint32_t RangeCrc::multiply(std::uint32_t a, std::uint32_t b) {
#if defined(__x86_64__)
    if (kHaveClmul)
        return multiplyClmul(a, b);
#endif
    return static_cast<std::uint32_t>(crc32_combine_op(b, 0, a));
}

void RangeCrc::reset(std::span<const std::uint8_t> data) {
    data_ = data;
    const std::size_t strides = data.size() / kStride;
    prefix_.resize(strides + 1);
    prefix_[0] = 0;
#if defined(__x86_64__)
    if (kHaveClmulPrefixes) {
        stridePrefixesClmul(data.data(), strides, prefix_.data());
        return;
    }
#endif
    for (std::size_t k = 0; k < strides; ++k)
        prefix_[k + 1] = crcUpdate(prefix_[k], data.data() + k * kStride, kStride);
}

std::uint32_t RangeCrc::prefixAt(std::size_t pos) const {
    const std::size_t k = pos / kStride;
    return crcUpdate(prefix_[k], data_.data() + k * kStride, pos % kStride);
}

std::uint32_t RangeCrc::range(std::size_t start, std::size_t end) const {
    if (start % kStride != 0 || end < start || end - start > kMaxRange || end > data_.size())
        std::abort();  // callers derive both ends from checked values
    return prefixAt(end) ^ shift(prefix_[start / kStride], end - start);
}

}  // namespace velmarq::pst
