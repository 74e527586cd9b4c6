/*
 * Turns stored time values into instants. Each route ends in ItemTimeFromFileTime, so the limits
 * on valid times are applied in one place.
 */
#include "engine/core/item_time.h"

#include "pst/core/endian.h"
#include "pst/text/filetime.h"

namespace velmarq::engine {

std::optional<ItemTime> ItemTimeFromFileTime(std::uint64_t fileTime) {
    if (fileTime == 0 || fileTime >= pst::kFileTimeYear10000)
        return std::nullopt;
    return ItemTime{fileTime, pst::FileTimeToUnixTime(fileTime)};
}

std::optional<ItemTime> ItemTimeFromStored(std::span<const std::uint8_t> stored) {
    const auto fileTime = pst::readLeAt<std::uint64_t>(stored, 0);
    if (!fileTime)
        return std::nullopt;
    return ItemTimeFromFileTime(*fileTime);
}

std::optional<ItemTime> ItemTimeFromStored(const std::optional<pst::RawValue>& stored) {
    if (!stored)
        return std::nullopt;
    return ItemTimeFromStored(stored->bytes());
}

std::optional<ItemTime> ConversationIndexTime(std::span<const std::uint8_t> index) {
    if (index.size() < 6)
        return std::nullopt;
    // Six bytes fill the low 48 bits, first byte highest; the final shift by 16 moves them to the
    // top. The two missing low bytes become zero, so the result is at most 65535 ticks (about 6.6
    // ms) early.
    std::uint64_t high = 0;
    for (std::size_t i = 0; i < 6; ++i)
        high = (high << 8) | index[i];
    return ItemTimeFromFileTime(high << 16);
}

std::string TimeText(const ItemTime& time) {
    return pst::TimeText(time.unixSeconds);
}

}  // namespace velmarq::engine
