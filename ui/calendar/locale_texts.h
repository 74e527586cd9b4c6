// The locale the calendar's names and times are written in: the user's, except that the bare C
// locale (LANG=C), which has numbers for day names and seconds in its short time, gives way to
// English names and a 24-hour "hh:mm".
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace velmarq::ui {

// The user's locale, or English when it is the C locale.
QLocale ShownLocale();
// A time of day as the locale writes it short; "HH:mm" under the C locale.
QString ShortTimeText(QTime time);

}  // namespace velmarq::ui
