#include "ui/views/contact_card_text.h"

#include <algorithm>

#include "app/common/res_text.h"

namespace velmarq::ui {

using app::FromUtf8;

namespace {

constexpr int kMoreLinesText = 20094;

// CR LF, a lone CR and a lone LF each end a line.
QString WithLineFeeds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The text without its blanks: a header line and the detail said of one value differ only in
// the blanks around the colon.
QString Squeezed(const QString& text) {
    QString squeezed;
    for (const QChar c : text)
        if (!c.isSpace())
            squeezed += c;
    return squeezed;
}

// True when a header line says what the detail says; a cut detail by its kept start.
bool SaysTheSame(const QString& headerLine, const QString& detail) {
    const QString line = Squeezed(headerLine);
    QString said = Squeezed(detail);
    if (said == line)
        return true;
    if (said.endsWith(QStringLiteral("..")) && said.size() > 2) {
        said.chop(2);
        return line.startsWith(said);
    }
    return false;
}

QStringList CardLines(const QString& header, const QStringList& details) {
    QStringList lines;
    // A label without a value ("Company Name :") says nothing and takes a line.
    const auto saysSomething = [](const QString& text) {
        return !text.isEmpty() && !text.endsWith(QLatin1Char(':'));
    };
    for (const QString& line : header.split(QLatin1Char('\n'))) {
        const QString shown = line.trimmed();
        if (saysSomething(shown))
            lines.append(shown);
    }
    const qsizetype headerLines = lines.size();
    for (const QString& detail : details) {
        const bool said =
            std::any_of(lines.begin(), lines.begin() + headerLines,
                        [&](const QString& line) { return SaysTheSame(line, detail); });
        if (!said && saysSomething(detail.trimmed()))
            lines.append(detail);
    }
    return lines;
}

}  // namespace

int CharacterCount(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return count;
}

QString FirstCharacters(const QString& text, int count) {
    qsizetype end = 0;
    for (int kept = 0; kept < count && end < text.size(); ++kept) {
        if (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate())
            ++end;
        ++end;
    }
    return text.left(end);
}

ContactCardText MakeContactCardText(const engine::ContactsDetailsData& contact) {
    ContactCardText card;
    card.bIsDistList = contact.bIsDistList != 0;
    card.fullName = FromUtf8(contact.strName);
    card.name = card.fullName;
    card.header = WithLineFeeds(FromUtf8(contact.strSecondLine));
    for (const std::string& detail : contact.strDetails) {
        if (detail.empty())
            continue;
        const QString text = FromUtf8(detail);
        card.details.append(CharacterCount(text) > kDetailKept
                                ? FirstCharacters(text, kDetailKept) + QStringLiteral("..")
                                : text);
    }
    card.lines = CardLines(card.header, card.details);
    return card;
}

QStringList CardLinesShown(const QStringList& lines, int room) {
    if (room <= 0)
        return {};
    if (lines.size() <= room)
        return lines;
    QStringList shown = lines.mid(0, room - 1);
    shown.append(QStringLiteral("\u2026 ") +
                 app::ResTextWith(kMoreLinesText, QString::number(lines.size() - shown.size())));
    return shown;
}

QString CardToolTip(const ContactCardText& card) {
    QStringList whole{card.fullName};
    whole.append(card.lines);
    return whole.join(QLatin1Char('\n'));
}

}  // namespace velmarq::ui
