#include "pst/scan/range_crc.h"

#include <zlib.h>

#include <array>
#include <cstdlib>

#include "pst/ndb/crc.h"

namespace velmarq::pst {

namespace {

// x^(8n) modulo the CRC polynomial for every n up to kMaxRange, as zlib's combine operators.
const std::vector<uLong>& shiftOperators() {
    static const std::vector<uLong> ops = [] {
        std::vector<uLong> t(RangeCrc::kMaxRange + 1);
        for (std::size_t n = 0; n < t.size(); ++n)
            t[n] = crc32_combine_gen(static_cast<z_off_t>(n));
        return t;
    }();
    return ops;
}

// crc * x^(8n): what the CRC of a range becomes when n more bytes follow it, less their own CRC.
std::uint32_t shift(std::uint32_t crc, std::size_t n) {
    return static_cast<std::uint32_t>(crc32_combine_op(crc, 0, shiftOperators()[n]));
}

// Continues a raw CRC over more bytes: zlib inverts on entry and exit, so invert around it.
std::uint32_t continueCrc(std::uint32_t raw, const std::uint8_t* p, std::size_t n) {
    return static_cast<std::uint32_t>(~crc32_z(~raw & 0xFFFFFFFFul, p, n));
}

}  // namespace

void RangeCrc::reset(std::span<const std::uint8_t> data) {
    data_ = data;
    const std::size_t strides = data.size() / kStride;
    prefix_.resize(strides + 1);
    prefix_[0] = 0;
    for (std::size_t k = 0; k < strides; ++k)
        prefix_[k + 1] = continueCrc(prefix_[k], data.data() + k * kStride, kStride);
}

std::uint32_t RangeCrc::prefixAt(std::size_t pos) const {
    const std::size_t k = pos / kStride;
    const std::size_t rest = pos % kStride;
    if (rest == 0)
        return prefix_[k];
    return continueCrc(prefix_[k], data_.data() + k * kStride, rest);
}

std::uint32_t RangeCrc::range(std::size_t start, std::size_t end) const {
    if (start % kStride != 0 || end < start || end - start > kMaxRange || end > data_.size())
        std::abort();  // callers derive both ends from checked values
    return prefixAt(end) ^ shift(prefix_[start / kStride], end - start);
}

}  // namespace velmarq::pst
