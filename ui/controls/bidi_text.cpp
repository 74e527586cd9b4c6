#include "ui/controls/bidi_text.h"

#include <QStringList>

#include <algorithm>

namespace velmarq::ui {
namespace {

// FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE: the piece between them takes the direction
// of its first strong letter, and the line around it keeps its own.
constexpr char16_t kFirstStrongIsolate = u'\u2068';
constexpr char16_t kPopIsolate = u'\u2069';

bool IsRightToLeft(QChar c) {
    switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
    }
}

QString Isolate(const QString& piece) {
    return QChar(kFirstStrongIsolate) + piece + QChar(kPopIsolate);
}

}  // namespace

bool HasRightToLeft(const QString& text) {
    return std::any_of(text.begin(), text.end(), IsRightToLeft);
}

QString IsolatedText(const QString& text) {
    return HasRightToLeft(text) ? Isolate(text) : text;
}

QString IsolatedList(const QString& text) {
    if (!HasRightToLeft(text))
        return text;
    QString shown;
    const QStringList entries = text.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            shown += QLatin1Char(';');
        // The blanks around an entry stay outside its piece, in the line's direction.
        const QString& entry = entries[i];
        qsizetype start = 0;
        qsizetype end = entry.size();
        while (start < end && entry[start].isSpace())
            ++start;
        while (end > start && entry[end - 1].isSpace())
            --end;
        shown += entry.left(start);
        if (end > start)
            shown += Isolate(entry.mid(start, end - start));
        shown += entry.mid(end);
    }
    return shown;
}

}  // namespace velmarq::ui
