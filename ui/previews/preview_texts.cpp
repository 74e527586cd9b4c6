#include "ui/previews/preview_texts.h"

#include <chrono>
#include <ctime>

#include "app/common/res_text.h"

namespace velmarq::ui {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1 January 1601, where FILETIMEs count, to 1 January 1970.
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;

std::int64_t UnixSeconds(engine::FileTime time) {
    return static_cast<std::int64_t>(time / kTicksPerSecond) - kUnixEpochSeconds;
}

QString Two(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString DateText(int month, int day, int year) {
    return Two(month) + QLatin1Char('/') + Two(day) + QLatin1Char('/') +
           QString::number(year).rightJustified(4, QLatin1Char('0'));
}

}  // namespace

QString PreviewDateTimeText(std::optional<engine::FileTime> time) {
    if (!time)
        return {};
    const std::time_t seconds = static_cast<std::time_t>(UnixSeconds(*time));
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    // Written out by hand: the C library's formats follow the user's locale.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    return DateText(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900) + QLatin1Char(' ') +
           Two(hour12) + QLatin1Char(':') + Two(local.tm_min) +
           (local.tm_hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString TaskDateText(std::optional<engine::FileTime> date) {
    using namespace std::chrono;
    if (!date)
        return {};
    const sys_days noDate = sys_days{year{4501} / January / 1};
    const std::int64_t seconds = UnixSeconds(*date);
    if (seconds == duration_cast<std::chrono::seconds>(noDate.time_since_epoch()).count())
        return {};
    // The stored value is the task's local date at midnight: its date part as it stands.
    const sys_days day = floor<days>(sys_seconds{std::chrono::seconds{seconds}});
    const year_month_day ymd{day};
    return DateText(static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())),
                    static_cast<int>(ymd.year()));
}

QString TaskStatusText(std::int32_t status) {
    static constexpr int kTexts[] = {314, 316, 319, 321, 325};
    return app::ResText(status >= 0 && status <= 4 ? kTexts[status] : kTexts[0]);
}

QString TaskPercentText(std::optional<std::int32_t> percent) {
    // A task not begun says so: a blank would read as unknown.
    if (!percent || *percent < 0)
        return {};
    if (*percent < 10)
        return QStringLiteral("0 %");
    const int shown = *percent < 35 ? 25 : *percent < 60 ? 50 : *percent < 85 ? 75 : 100;
    return QStringLiteral("%1 %").arg(shown);
}

QString JournalDurationText(std::int32_t minutes) {
    struct Step {
        std::int32_t below;  // minutes
        std::int32_t unit;   // minutes per shown unit
        int one;             // text for exactly one unit, 0: always the plural
        int many;
    };
    static constexpr Step kSteps[] = {
        {60, 1, 0, 436}, {1440, 60, 433, 438}, {10080, 1440, 440, 442}};
    if (minutes <= 0)
        return {};
    Step step{0, 10080, 445, 481};
    for (const Step& s : kSteps)
        if (minutes < s.below) {
            step = s;
            break;
        }
    const std::int32_t count = minutes / step.unit;
    return app::ResText(count == 1 && step.one ? step.one : step.many)
        .replace(QStringLiteral("%d"), QString::number(count));
}

}  // namespace velmarq::ui
