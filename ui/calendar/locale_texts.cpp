#include "ui/calendar/locale_texts.h"

namespace velmarq::ui {
namespace {

bool IsBareCLocale(const QLocale& locale) {
    return locale.language() == QLocale::C;
}

}  // namespace

QLocale ShownLocale() {
    const QLocale locale;
    return IsBareCLocale(locale) ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

QString ShortTimeText(QTime time) {
    const QLocale locale;
    if (IsBareCLocale(locale))
        return time.toString(QStringLiteral("HH:mm"));
    return locale.toString(time, QLocale::ShortFormat);
}

}  // namespace velmarq::ui
