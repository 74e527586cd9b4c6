// What the preview dialogs show of an item's dates, status, percentage and duration: plain
// functions of the engine's values, so that they are checked without a window.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "engine/core/engine_records.h"

namespace velmarq::ui {

// An instant (appointment start and end, journal start) in local time, "03/04/2021 02:06 PM";
// empty when absent or out of range.
QString PreviewDateTimeText(std::optional<engine::FileTime> time);
// A task's due or start date: the calendar date it stores, "04/28/2021", never shifted by the
// time zone; empty when absent or the format's "no date" (1 January 4501).
QString TaskDateText(std::optional<engine::FileTime> date);
// "Not Started" for anything outside 0 to 4.
QString TaskStatusText(std::int32_t status);
// The percentage in quarter steps, "75 %"; empty when absent or below 10.
QString TaskPercentText(std::optional<std::int32_t> percent);
// A journal entry's duration in minutes, "2 hours"; empty unless positive.
QString JournalDurationText(std::int32_t minutes);

}  // namespace velmarq::ui
