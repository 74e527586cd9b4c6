// The locale the calendar's names, dates and times are written in: the user's, except that the
// bare C locale (LANG=C), which has numbers for day names and seconds in its short time, gives way
// to English names, English date forms and a 24-hour "hh:mm".
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace velmarq::ui {

// The user's locale, or English when it is the C locale.
QLocale ShownLocale();
// A time of day as the locale writes it short; "HH:mm" under the C locale.
QString ShortTimeText(QTime time);

// The calendar's date forms, as QDate::toString takes them.
struct CalendarDateForms {
    QString longDate;         // weekday, day, month and year: the day view's heading
    QString longDayMonth;     // weekday, day and month: a day's caption in the week view
    QString dayMonth;         // day and month: the first day of a month in the month view
    QString shortDayMonth;    // day and short month: the ends of a week in the month view
    QString weekdayDayMonth;  // short weekday, day and short month: a column of several days
    bool operator==(const CalendarDateForms&) const = default;
};

// The forms of a locale, taken from its long date form (the parts a form does not show left out
// with the separators that belong to them); the C locale's are English ones.
CalendarDateForms DateFormsOf(const QLocale& locale);
// The forms of the user's locale.
CalendarDateForms ShownDateForms();

}  // namespace velmarq::ui
