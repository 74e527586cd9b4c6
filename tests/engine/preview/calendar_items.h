// Decoded appointments, journal entries and tasks built field by field for preview tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pst/item/decoded_item.h"

namespace velmarq::engine::test {

// A stored FILETIME value: eight bytes, low half first.
pst::RawValue StoredFileTime(std::uint64_t fileTime);
// A stored double, as percent complete keeps it.
pst::RawValue StoredDouble(double value);

class ItemBuilder {
  public:
    explicit ItemBuilder(std::uint32_t kind);

    ItemBuilder& subject(std::string text);
    ItemBuilder& body(std::string text);
    ItemBuilder& rtf(const std::vector<std::uint8_t>& compressed);
    ItemBuilder& attachment(std::optional<std::string> longName, std::vector<std::uint8_t> data);

    // The kind's record, made on first use.
    pst::AppointmentRecord& appointment();
    pst::JournalRecord& journal();
    pst::TaskRecord& task();
    pst::ContactRecord& contact();

    pst::DecodedItem take() { return std::move(item_); }

  private:
    pst::MessagePropertyRecord& message();
    pst::DecodedItem item_;
};

}  // namespace velmarq::engine::test

#include "engine/core/engine_records.h"
#include "engine/core/item_time.h"
#include "engine/core/listed_row.h"

namespace velmarq::engine::test {

// FILETIMEs of some instants: 2021-03-04 05:06:07 UTC, 2021-03-04 06:36:07 UTC, and
// 1960-07-01 00:00:00 UTC (before 1970).
inline constexpr std::uint64_t kMarch2021 = 132593079670000000ull;
inline constexpr std::uint64_t kMarch2021Later = kMarch2021 + 90ull * 60 * 10'000'000;
inline constexpr std::uint64_t k1960 = 113445792000000000ull;

// The line a time gives, as every preview writes it.
std::string TimeLine(std::string_view label, std::uint64_t fileTime);

// A place for a listed item.
inline const PlacedItem kPlaced{{3, 0x200024, 1}, false};

}  // namespace velmarq::engine::test
