// Times of an item: a stored FILETIME (UTC) as an instant, and the one text form every preview and
// row shows. Any FILETIME from 1601 to 9999 is a time, before 1970 included; 0 and values past
// 9999 are none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pst/item/raw_value.h"

namespace velmarq::engine {

struct ItemTime {
    std::uint64_t fileTime = 0;    // as stored: 100-ns ticks since 1601-01-01 UTC
    std::int64_t unixSeconds = 0;  // whole seconds since 1970 UTC, rounded towards the past
    bool operator==(const ItemTime&) const = default;
};

std::optional<ItemTime> ItemTimeFromFileTime(std::uint64_t fileTime);
// A stored FILETIME value (low 32 bits first); nothing when it holds fewer than 8 bytes.
std::optional<ItemTime> ItemTimeFromStored(std::span<const std::uint8_t> stored);
std::optional<ItemTime> ItemTimeFromStored(const std::optional<pst::RawValue>& stored);

// The time in a conversation index (0x0071): its first six bytes are the six high-order bytes of
// a FILETIME, big-endian (the leading byte, 0x01 in files written since 1972, is the FILETIME's
// own high byte). Nothing when the value is shorter than six bytes.
std::optional<ItemTime> ConversationIndexTime(std::span<const std::uint8_t> index);

// "Wed Jan  7 09:05:03 1998": the time in the system's local time zone, English names, no line
// end. Empty when the local time cannot be worked out. The one form of pst::TimeText, which the
// mail files of store/ share.
std::string TimeText(const ItemTime& time);

}  // namespace velmarq::engine
