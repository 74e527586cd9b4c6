#include "ui/calendar/locale_texts.h"

#include <algorithm>
#include <vector>

namespace velmarq::ui {
namespace {

bool IsBareCLocale(const QLocale& locale) {
    return locale.language() == QLocale::C;
}

const CalendarDateForms kEnglishForms{QStringLiteral("dddd, d MMMM yyyy"),
                                      QStringLiteral("dddd, d MMMM"), QStringLiteral("d MMMM"),
                                      QStringLiteral("d MMM"), QStringLiteral("ddd d MMM")};

// A date form as its fields ("dddd", "MMMM", "yyyy") and the literal texts between them.
struct Piece {
    QString raw;    // as written in the form, quotes included
    QString shown;  // what it shows: the literal's text; empty for a field
    bool field = false;
};

std::vector<Piece> SplitForm(const QString& form) {
    std::vector<Piece> pieces;
    const auto literal = [&](const QString& raw, const QString& shown) {
        if (pieces.empty() || pieces.back().field)
            pieces.push_back({});
        pieces.back().raw += raw;
        pieces.back().shown += shown;
    };
    for (qsizetype i = 0; i < form.size();) {
        const QChar c = form[i];
        if (c == QLatin1Char('\'')) {
            qsizetype end = i + 1;
            QString shown;
            while (end < form.size()) {
                if (form[end] == QLatin1Char('\'')) {
                    if (end + 1 < form.size() && form[end + 1] == QLatin1Char('\'')) {
                        shown += QLatin1Char('\'');
                        end += 2;
                        continue;
                    }
                    break;
                }
                shown += form[end++];
            }
            if (end == i + 1 && end < form.size())
                shown = QStringLiteral("'");  // '' outside a quote is a quote
            end = std::min(end + 1, form.size());
            literal(form.mid(i, end - i), shown);
            i = end;
        } else if (c.isLetter() && c.unicode() < 128) {
            qsizetype end = i;
            while (end < form.size() && form[end] == c)
                ++end;
            pieces.push_back({form.mid(i, end - i), {}, true});
            i = end;
        } else {
            literal(QString(c), QString(c));
            ++i;
        }
    }
    return pieces;
}

bool StartsWithLetter(const Piece& piece) {
    return !piece.shown.isEmpty() && piece.shown.front().isLetter();
}

bool HasLetter(const Piece& piece) {
    return std::any_of(piece.shown.begin(), piece.shown.end(),
                       [](QChar c) { return c.isLetter(); });
}

// Blanks, commas and dashes end a literal as separators; a point may be a day's (German "1.").
bool IsSeparator(QChar c) {
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('/');
}

// A literal cut to what stays: its text quoted again as one piece.
Piece Literal(const QString& shown) {
    QString quoted = shown;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return {QLatin1Char('\'') + quoted + QLatin1Char('\''), shown, false};
}

// Leaves out the field at `at` with the literal that belongs to it: a unit after it ("年"), the
// text that ends the form after it (" 'г'."), the separator before it (", ", " 'de' "), or after it
// when it comes first.
void RemoveField(std::vector<Piece>& pieces, std::size_t at) {
    if (at + 2 == pieces.size() && !pieces[at + 1].field)
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(at + 1));
    if (at + 1 < pieces.size() && !pieces[at + 1].field && StartsWithLetter(pieces[at + 1]))
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(at + 1));
    else if (at == 0 && pieces.size() > 1 && !pieces[1].field)
        pieces.erase(pieces.begin() + 1);
    else if (at > 0 && !pieces[at - 1].field) {
        Piece& before = pieces[at - 1];
        if (!StartsWithLetter(before) && HasLetter(before)) {
            before.shown.clear();
        } else {
            QString kept = before.shown;
            while (!kept.isEmpty() && IsSeparator(kept.back()))
                kept.chop(1);
            before = Literal(kept);
        }
        if (before.shown.isEmpty()) {
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(at - 1));
            --at;
        }
    }
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(at));
}

enum Part { kYear, kWeekday };

bool IsPart(const Piece& piece, Part part) {
    if (!piece.field)
        return false;
    if (part == kYear)
        return piece.raw.front() == QLatin1Char('y');
    return piece.raw.front() == QLatin1Char('d') && piece.raw.size() >= 3;
}

// The form without those parts; with `shortNames`, a weekday's or month's full name ("dddd",
// "MMMM") becomes its short name.
QString FormWithout(const QString& form, std::initializer_list<Part> dropped,
                    bool shortNames = false) {
    std::vector<Piece> pieces = SplitForm(form);
    for (const Part part : dropped) {
        for (std::size_t i = 0; i < pieces.size();) {
            if (IsPart(pieces[i], part))
                RemoveField(pieces, i);
            else
                ++i;
        }
    }
    QString joined;
    for (const Piece& piece : pieces) {
        const bool name =
            piece.field && piece.raw.size() == 4 &&
            (piece.raw.front() == QLatin1Char('d') || piece.raw.front() == QLatin1Char('M'));
        joined += shortNames && name ? piece.raw.left(3) : piece.raw;
    }
    return joined;
}

bool HasDayAndMonth(const QString& form) {
    return form.contains(QLatin1Char('d')) && form.contains(QLatin1Char('M'));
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

CalendarDateForms DateFormsOf(const QLocale& locale) {
    const QString full = locale.dateFormat(QLocale::LongFormat);
    if (IsBareCLocale(locale) || !HasDayAndMonth(full))
        return kEnglishForms;
    return {full, FormWithout(full, {kYear}), FormWithout(full, {kYear, kWeekday}),
            FormWithout(full, {kYear, kWeekday}, true), FormWithout(full, {kYear}, true)};
}

CalendarDateForms ShownDateForms() {
    return DateFormsOf(QLocale());
}

}  // namespace velmarq::ui
