#include "pst/scan/range_crc.h"

#include <zlib.h>

#include <algorithm>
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
inline __attribute__((always_inline)) std::uint32_t reduceProduct(std::uint64_t product) {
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

// The same sums eight words at a time, where the processor multiplies 512-bit vectors. Each
// stride's sixteen words are multiplied by their powers in four instructions.
#define VELMARQ_WIDE_CLMUL __attribute__((target("avx512f,avx512bw,avx2,vpclmulqdq,pclmul")))

struct WordPowers {
    __m512i low, high;  // x^(32 (16 - i)) for words 0-7 and 8-15, one 64-bit lane each
};

VELMARQ_WIDE_CLMUL WordPowers makeWordPowers() {
    const auto& x8n = powers();
    alignas(64) std::uint64_t words[16];
    for (std::size_t i = 0; i < 16; ++i)
        words[i] = x8n[4 * (16 - i)];
    return {_mm512_load_si512(words), _mm512_load_si512(words + 8)};
}

// Made once, for the prefixes and the ranges alike.
VELMARQ_WIDE_CLMUL const WordPowers& wordPowers() {
    static const WordPowers made = makeWordPowers();
    return made;
}

// The unreduced CRC (register starting at 0) of the 64 bytes at p, of which only those in `keep`
// are read; the others count as zeros. The product sits in the low 64 bits.
VELMARQ_WIDE_CLMUL __m128i strideProduct(const std::uint8_t* p, std::uint64_t keep,
                                         const WordPowers& wp) {
    const __m512i bytes = _mm512_maskz_loadu_epi8(keep, p);
    // The masked forms: GCC 12 takes the plain ones' undefined inputs for uninitialised values.
    const __m512i low =
        _mm512_maskz_cvtepu32_epi64(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, bytes, 0));
    const __m512i high =
        _mm512_maskz_cvtepu32_epi64(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, bytes, 1));
    __m512i sum = _mm512_xor_si512(_mm512_clmulepi64_epi128(low, wp.low, 0x00),
                                   _mm512_clmulepi64_epi128(low, wp.low, 0x11));
    sum = _mm512_xor_si512(sum, _mm512_clmulepi64_epi128(high, wp.high, 0x00));
    sum = _mm512_xor_si512(sum, _mm512_clmulepi64_epi128(high, wp.high, 0x11));
    const __m256i half = _mm256_xor_si256(_mm512_maskz_extracti64x4_epi64(0xF, sum, 0),
                                          _mm512_maskz_extracti64x4_epi64(0xF, sum, 1));
    return _mm_xor_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
}

VELMARQ_WIDE_CLMUL void stridePrefixesWide(const std::uint8_t* data, std::size_t strides,
                                           std::uint32_t* prefix) {
    const WordPowers& wp = wordPowers();
    const auto& x8n = powers();
    const auto lift = [](std::uint32_t v) { return _mm_cvtsi32_si128(static_cast<int>(v)); };
    const auto low64 = [](__m128i v) { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)); };
    const __m128i stridePower = lift(x8n[64]);
    std::uint32_t p = prefix[0];
    for (std::size_t k = 0; k < strides; ++k) {
        const __m128i sum =
            _mm_xor_si128(strideProduct(data + k * RangeCrc::kStride, ~std::uint64_t{0}, wp),
                          _mm_clmulepi64_si128(lift(p), stridePower, 0));
        p = reduceProduct(low64(sum));
        prefix[k + 1] = p;
    }
}

// P at a place r bytes past a stride's end, and the range from an earlier stride's end to it, at
// once: the r bytes are taken as the tail of a 64-byte stride whose first 64 - r bytes are zeros,
// which a CRC started at 0 passes over unchanged; with the two prefixes' shifts, everything is
// reduced once.
VELMARQ_WIDE_CLMUL std::uint32_t rangeWithTail(const std::uint8_t* end, std::size_t r,
                                               std::uint32_t strideEndPrefix,
                                               std::uint32_t startPrefix, std::size_t length) {
    const WordPowers& wp = wordPowers();
    const auto& x8n = powers();
    __m128i sum = strideProduct(end - 64, ~std::uint64_t{0} << (64 - r), wp);
    const __m128i prefixes = _mm_set_epi64x(startPrefix, strideEndPrefix);
    const __m128i shifts = _mm_set_epi64x(x8n[length], x8n[r]);
    sum = _mm_xor_si128(sum, _mm_clmulepi64_si128(prefixes, shifts, 0x00));
    sum = _mm_xor_si128(sum, _mm_clmulepi64_si128(prefixes, shifts, 0x11));
    return reduceProduct(static_cast<std::uint64_t>(_mm_cvtsi128_si64(sum)));
}

const bool kHaveClmul = __builtin_cpu_supports("pclmul");
const bool kHaveClmulPrefixes = kHaveClmul && __builtin_cpu_supports("sse4.1");
const bool kHaveWideClmul = kHaveClmul && __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2");
#endif

}  // namespace

RangeCrc::RangeCrc(Method fastest) {
    Method here = Method::Tables;
#if defined(__x86_64__)
    if (kHaveWideClmul)
        here = Method::WideClmul;
    else if (kHaveClmulPrefixes)
        here = Method::Clmul;
#endif
    method_ = std::min(fastest, here);
}

// crc * x^(8n): what the CRC of a range becomes when n more bytes follow it, less their own CRC.
std::uint32_t RangeCrc::shift(std::uint32_t crc, std::size_t n) const {
#if defined(__x86_64__)
    if (method_ != Method::Tables)
        return multiplyClmul(powers()[n], crc);
#endif
    return static_cast<std::uint32_t>(crc32_combine_op(crc, 0, powers()[n]));
}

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
    if (method_ == Method::WideClmul) {
        stridePrefixesWide(data.data(), strides, prefix_.data());
        return;
    }
    if (method_ == Method::Clmul) {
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
#if defined(__x86_64__)
    const std::size_t r = end % kStride;
    if (method_ == Method::WideClmul && r != 0 && end >= kStride)
        return rangeWithTail(data_.data() + end, r, prefix_[end / kStride],
                             prefix_[start / kStride], end - start);
#endif
    return prefixAt(end) ^ shift(prefix_[start / kStride], end - start);
}

}  // namespace velmarq::pst
