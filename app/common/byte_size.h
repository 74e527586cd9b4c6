// A byte count as the program shows it to people ("1.50 KB").
#pragma once

#include <QString>

#include <cstdint>

namespace velmarq::app {

// Gigabytes, megabytes or kilobytes with two decimals once the count reaches one of them, else
// whole bytes. The decimal point is always '.', whatever the user's locale.
QString FormatByteSize(std::int64_t bytes);

}  // namespace velmarq::app
