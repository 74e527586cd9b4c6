// A busy year of appointments for the calendar's benchmark and pictures: most days eight to
// fifteen, every ninth day thirty that overlap, all-day and multi-day ones, and recurring ones
// among them.
#pragma once

#include <QDate>

#include <cstddef>

#include "app/filing/recovered_folders.h"

namespace velmarq::bench {

// `count` appointments from `first` over one year (times in UTC), the same for every run.
app::CalendarItems MakePlannerYear(QDate first, std::size_t count);

}  // namespace velmarq::bench
