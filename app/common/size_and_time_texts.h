// Texts of sizes and times that the selection, search and log windows write.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

namespace velmarq::app {

// The four forms of a size text, by the string numbers of the program's texts: bytes ("%d"),
// then KB, MB and GB ("%s" each).
struct SizeTextForms {
    int bytes;
    int kilobytes;
    int megabytes;
    int gigabytes;
};
inline constexpr SizeTextForms kLogSizeForms{415, 412, 410, 407};     // "1.50 KB"
inline constexpr SizeTextForms kSearchSizeForms{268, 266, 264, 262};  // "1.50(KB)"

// Below 1024 the byte count; else the size in the largest unit it reaches, with two decimals cut,
// never rounded up ("1.99" for 2,047 bytes).
std::string CutSizeText(std::uint64_t size, const SizeTextForms& forms);

// The long local form of a time, always with English names: "Tuesday, March 14, 1995, 12:41:29".
// Empty when the local time cannot be worked out.
std::string LongTimeText(std::time_t time);

}  // namespace velmarq::app
