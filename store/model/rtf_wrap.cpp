#include "store/model/rtf_wrap.h"

#include <algorithm>

#include "pst/core/endian.h"

namespace velmarq::store {
namespace {

constexpr std::uint32_t kUncompressed = 0x414C454D;  // "MELA"
constexpr std::size_t kHeaderSize = 16;

}  // namespace

Bytes wrapUncompressedRtf(std::string_view rtf) {
    Bytes value(kHeaderSize + rtf.size());
    const auto size = static_cast<std::uint32_t>(rtf.size());
    pst::storeLe<std::uint32_t>(value, 0, size + 12);
    pst::storeLe<std::uint32_t>(value, 4, size);
    pst::storeLe<std::uint32_t>(value, 8, kUncompressed);
    pst::storeLe<std::uint32_t>(value, 12, 0);
    std::copy(rtf.begin(), rtf.end(), value.begin() + kHeaderSize);
    return value;
}

std::optional<std::string> unwrapUncompressedRtf(std::span<const std::uint8_t> value) {
    const auto rawSize = pst::readLeAt<std::uint32_t>(value, 4);
    const auto type = pst::readLeAt<std::uint32_t>(value, 8);
    if (!rawSize || !type || *type != kUncompressed || *rawSize > value.size() - kHeaderSize)
        return std::nullopt;
    const auto raw = value.subspan(kHeaderSize, *rawSize);
    return std::string(raw.begin(), raw.end());
}

}  // namespace velmarq::store
