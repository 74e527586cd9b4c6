// The CRC of many overlapping ranges of one buffer at the cost of about one CRC pass over it.
//
// The whole-file scan must test the CRC of every plausible block trailer it meets; in encoded or
// compressed data one 16-byte position in eight looks plausible, and each candidate covers up to
// 8 KB (64 KB in 4 KB-page files), so testing each directly would cost some thirty CRC passes
// over the file or more. The [MS-PST] CRC (register starting at 0, no final inversion) is linear,
// so with P(x) the CRC of buf[0, x):
//     CRC(buf[s, e)) = P(e) xor P(s) * x^(8 (e - s))   (multiplication modulo the polynomial).
// P is kept for every 64th position; the few bytes past one are CRCed directly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmarq::pst {

class RangeCrc {
  public:
    static constexpr std::size_t kStride = 64;
    // The longest range asked for: block data is at most 65,512 bytes (4 KB-page files).
    static constexpr std::size_t kMaxRange = 65536;

    // The fastest way this processor has is taken; tests ask for the slower ones too.
    enum class Method { Tables, Clmul, WideClmul };
    explicit RangeCrc(Method fastest = Method::WideClmul);

    // Prepares for ranges of data; the bytes must stay alive and unchanged while ranges are asked.
    void reset(std::span<const std::uint8_t> data);

    // The CRC of data[start, end). start must be a multiple of kStride, end - start <= kMaxRange.
    std::uint32_t range(std::size_t start, std::size_t end) const;

    // a * b modulo the CRC polynomial, both in the reflected form CRCs are kept in (exposed for
    // tests, which check it against zlib's own).
    static std::uint32_t multiply(std::uint32_t a, std::uint32_t b);

  private:
    std::uint32_t prefixAt(std::size_t pos) const;
    std::uint32_t shift(std::uint32_t crc, std::size_t n) const;

    Method method_;

    std::span<const std::uint8_t> data_;
    std::vector<std::uint32_t> prefix_;  // prefix_[k] = P(k * kStride)
};

}  // namespace velmarq::pst
