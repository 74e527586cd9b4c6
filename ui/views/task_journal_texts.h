// The date cell of the task and journal lists and the value it sorts by: a journal entry's start
// is an instant, shown in the local time zone as the locale's short date and time; a task's due
// date is the calendar date it stores, shown as the locale's short date without a zone's shift.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "engine/core/engine_records.h"

namespace velmarq::ui {

enum class TaskJournalKind { Tasks, Journal };

struct DateCell {
    QString text;             // empty without a date to show
    std::uint64_t order = 0;  // the stored value, 0 for an empty cell: those sort first
};

// Empty for no time, a time outside 1601 to 9999, and a task's "no date" (1 January 4501).
DateCell TaskJournalDateCell(TaskJournalKind kind, std::optional<engine::FileTime> time);

}  // namespace velmarq::ui
