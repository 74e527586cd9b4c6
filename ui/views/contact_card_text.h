// The texts of a contact's or distribution list's card: the name, the header text with its own
// line breaks and the detail lines, worked out from the engine's record by one function so that
// they are checked without a window. The card cuts what it has no room for with an ellipsis; its
// tooltip holds the whole.
#pragma once

#include <QString>
#include <QStringList>

#include "engine/core/engine_records.h"

namespace velmarq::ui {

struct ContactCardText {
    bool bIsDistList = false;
    QString name;      // whole: the card cuts it to its width with an ellipsis
    QString fullName;  // the same, for the card's tooltip
    QString header;    // every line end a '\n'
    QStringList details;
    // What the card shows under the name, each value once: the header's lines, then a detail
    // only when no header line already says it (a contact's details are the short forms of its
    // first header lines).
    QStringList lines;
};

// The longest detail shown whole; a longer one is cut there and followed by "..".
inline constexpr int kDetailKept = 27;

ContactCardText MakeContactCardText(const engine::ContactsDetailsData& contact);

// The lines a card with room for `room` lines shows: all of them when they fit, else the first
// ones and, last, a line that says how many more the tooltip holds.
QStringList CardLinesShown(const QStringList& lines, int room);

// The card's tooltip: the name and every line, whole.
QString CardToolTip(const ContactCardText& card);

// The first `count` characters of the text (code points: a pair of surrogates is one).
QString FirstCharacters(const QString& text, int count);
// How many characters (code points) the text holds.
int CharacterCount(const QString& text);

}  // namespace velmarq::ui
