/*
 * Builds the text and the sort value of a date cell from a stored FILETIME, which counts
 * 100-nanosecond ticks from 1 January 1601. TaskJournalDateCell first has ItemTimeFromFileTime
 * check the value, then formats by kind: a task's date comes straight from the ticks, a journal
 * entry's from local time.
 */
#include "ui/views/task_journal_texts.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <ctime>

#include "engine/core/item_time.h"

namespace velmarq::ui {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

// The stored value's own date and time, read as they stand.
QDate StoredDate(engine::FileTime time) {
    // The divisions cut off the time of day: 864,000,000,000 ticks are 86,400 seconds or 1 day,
    // which gives 2 January 1601.
    const auto days = static_cast<qint64>(time / kTicksPerSecond / kSecondsPerDay);
    return QDate(1601, 1, 1).addDays(days);
}

QString DueDateText(engine::FileTime time) {
    const QDate date = StoredDate(time);
    if (date == QDate(4501, 1, 1))
        return {};
    return QLocale().toString(date, QLocale::ShortFormat);
}

// The locale's short time form without its seconds: some locales (the C locale among them) show
// them in their short form too.
QString TimeWithoutSeconds(const QLocale& locale) {
    // The character before the seconds goes with them, so "h:mm:ss AP" becomes "h:mm AP".
    static const QRegularExpression seconds(QStringLiteral("[^hHm]s+(\\.z+)?"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

QString StartTimeText(const engine::ItemTime& time) {
    const auto seconds = static_cast<std::time_t>(time.unixSeconds);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    // tm_year counts from 1900 and tm_mon from 0.
    const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const QTime clock(local.tm_hour, local.tm_min);
    if (!date.isValid() || !clock.isValid())
        return {};
    const QLocale locale;
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(clock, TimeWithoutSeconds(locale));
}

}  // namespace

DateCell TaskJournalDateCell(TaskJournalKind kind, std::optional<engine::FileTime> time) {
    if (!time)
        return {};
    const std::optional<engine::ItemTime> checked = engine::ItemTimeFromFileTime(*time);
    if (!checked)
        return {};
    DateCell cell;
    cell.text = kind == TaskJournalKind::Tasks ? DueDateText(*time) : StartTimeText(*checked);
    if (!cell.text.isEmpty())
        cell.order = *time;
    return cell;
}

}  // namespace velmarq::ui
