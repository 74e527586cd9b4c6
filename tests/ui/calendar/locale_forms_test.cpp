// The calendar's date forms, taken from each locale's own long form: the day's point of German,
// the month before the day of American English, the units of Japanese, the words of Spanish and
// Russian; the C locale keeps its English forms.
#include <gtest/gtest.h>

#include <QDate>

#include "ui/calendar/locale_texts.h"

namespace velmarq::ui {
namespace {

TEST(CalendarDateForms, EachLocaleWritesItsOwnDates) {
    const struct {
        const char* locale;
        const char* longDate;
        const char* longDayMonth;
        const char* dayMonth;
        const char* week;  // a week's ends in the month view
        const char* column;
    } cases[] = {
        {"de_DE", "Donnerstag, 1. Januar 2015", "Donnerstag, 1. Januar", "1. Januar",
         "29. Dez. - 4. Jan.", "Do., 1. Jan."},
        {"en_US", "Thursday, January 1, 2015", "Thursday, January 1", "January 1", "Dec 29 - Jan 4",
         "Thu, Jan 1"},
        {"fr_FR", "jeudi 1 janvier 2015", "jeudi 1 janvier", "1 janvier", "29 d\u00e9c. - 4 janv.",
         "jeu. 1 janv."},
        {"es_ES", "jueves, 1 de enero de 2015", "jueves, 1 de enero", "1 de enero",
         "29 de dic - 4 de ene", "jue, 1 de ene"},
        {"ru_RU",
         "\u0447\u0435\u0442\u0432\u0435\u0440\u0433, 1 \u044f\u043d\u0432\u0430\u0440\u044f 2015 "
         "\u0433.",
         "\u0447\u0435\u0442\u0432\u0435\u0440\u0433, 1 \u044f\u043d\u0432\u0430\u0440\u044f",
         "1 \u044f\u043d\u0432\u0430\u0440\u044f", "29 \u0434\u0435\u043a. - 4 \u044f\u043d\u0432.",
         "\u0447\u0442, 1 \u044f\u043d\u0432."},
        {"ja_JP", "2015\u5e741\u67081\u65e5\u6728\u66dc\u65e5", "1\u67081\u65e5\u6728\u66dc\u65e5",
         "1\u67081\u65e5", "12\u670829\u65e5 - 1\u67084\u65e5", "1\u67081\u65e5\u6728"},
        {"hu_HU", "2015. janu\u00e1r 1., cs\u00fct\u00f6rt\u00f6k",
         "janu\u00e1r 1., cs\u00fct\u00f6rt\u00f6k", "janu\u00e1r 1.", "dec. 29. - jan. 4.",
         "jan. 1., Cs"},
        // The C locale's English forms, with English names.
        {"C", "Thursday, 1 January 2015", "Thursday, 1 January", "1 January", "29 Dec - 4 Jan",
         "Thu 1 Jan"},
    };
    const QDate newYear(2015, 1, 1);
    const QDate weekStart(2014, 12, 29);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        const CalendarDateForms forms = DateFormsOf(locale);
        const QLocale names = locale.language() == QLocale::C
                                  ? QLocale(QLocale::English, QLocale::UnitedStates)
                                  : locale;
        const auto shown = [&](QDate day, const QString& form) {
            return names.toString(day, form).toStdString();
        };
        EXPECT_EQ(shown(newYear, forms.longDate), c.longDate);
        EXPECT_EQ(shown(newYear, forms.longDayMonth), c.longDayMonth);
        EXPECT_EQ(shown(newYear, forms.dayMonth), c.dayMonth);
        EXPECT_EQ(shown(weekStart, forms.shortDayMonth) + " - " +
                      shown(weekStart.addDays(6), forms.shortDayMonth),
                  c.week);
        EXPECT_EQ(shown(newYear, forms.weekdayDayMonth), c.column);
    }
}

// Under LANG=C the forms are the English ones the calendar always had.
TEST(CalendarDateForms, TheCLocaleKeepsItsEnglishForms) {
    const CalendarDateForms english = DateFormsOf(QLocale::c());
    EXPECT_EQ(english.longDate, "dddd, d MMMM yyyy");
    EXPECT_EQ(english.shortDayMonth, "d MMM");
}

}  // namespace
}  // namespace velmarq::ui
