/*
 * Writes sizes and times as text. Sizes are cut to two decimals in whole-number arithmetic and put
 * into a numbered resource text; times are built from fixed English names and the local clock
 * fields.
 */
#include "app/common/size_and_time_texts.h"

#include <cstdio>
#include <utility>

#include "app/common/res_text.h"

namespace velmarq::app {

std::string CutSizeText(std::uint64_t size, const SizeTextForms& forms) {
    constexpr std::uint64_t kKilo = 1024;
    constexpr std::uint64_t kMega = kKilo * 1024;
    constexpr std::uint64_t kGiga = kMega * 1024;
    if (size < kKilo)
        return ResTextWith(forms.bytes, QString::number(size)).toStdString();
    // The limits are strict: exactly 1024 bytes already reads 1.00 in kilobytes. Below, whole
    // units and remainder are multiplied apart, as size * 100 could overflow 64 bits.
    const auto [unit, form] = size < kMega   ? std::pair{kKilo, forms.kilobytes}
                              : size < kGiga ? std::pair{kMega, forms.megabytes}
                                             : std::pair{kGiga, forms.gigabytes};
    // Hundredths counted in whole numbers: a quotient printed with six decimals would round
    // 5.9999999 up to "6.00" before the cut.
    const std::uint64_t hundredths = size / unit * 100 + size % unit * 100 / unit;
    char printed[48];
    // For 1,536 bytes, 1 * 100 + 512 * 100 / 1024 is 150, printed "1.50"; %02 keeps the zero in
    // "1.05".
    std::snprintf(printed, sizeof printed, "%llu.%02llu",
                  static_cast<unsigned long long>(hundredths / 100),
                  static_cast<unsigned long long>(hundredths % 100));
    return ResTextWith(form, QString::fromLatin1(printed)).toStdString();
}

std::string LongTimeText(std::time_t time) {
    // Both tables follow the numbering of std::tm: tm_wday 0 is Sunday, tm_mon 0 is January.
    static constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
    std::tm local{};
    // The range checks keep the two table lookups below within bounds.
    if (!localtime_r(&time, &local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
        local.tm_mon > 11)
        return {};
    char text[96];
    std::snprintf(text, sizeof text, "%s, %s %d, %d, %02d:%02d:%02d", kDays[local.tm_wday],
                  kMonths[local.tm_mon], local.tm_mday, local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return text;
}

}  // namespace velmarq::app
