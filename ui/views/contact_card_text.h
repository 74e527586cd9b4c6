// The texts of a contact's or distribution list's card: the name (cut short on the card), the
// header text with its own line breaks and the detail lines, worked out from the engine's record
// by one function so that they are checked without a window.
#pragma once

#include <QString>
#include <QStringList>

#include "engine/core/engine_records.h"

namespace velmarq::ui {

struct ContactCardText {
    bool bIsDistList = false;
    QString name;      // as the card shows it
    QString fullName;  // uncut, for the card's tooltip
    QString header;    // every line end a '\n'
    QStringList details;
    // What the card shows under the name, each value once: the header's lines, then a detail
    // only when no header line already says it (a contact's details are the short forms of its
    // first header lines).
    QStringList lines;
};

// The longest name a card shows whole, and how much of a longer one it keeps.
inline constexpr int kListNameKept = 7;
inline constexpr int kContactNameWhole = 10;
inline constexpr int kContactNameKept = 8;
// The longest detail shown whole; a longer one is cut there and followed by "..".
inline constexpr int kDetailKept = 27;

ContactCardText MakeContactCardText(const engine::ContactsDetailsData& contact);

// The first `count` characters of the text (code points: a pair of surrogates is one).
QString FirstCharacters(const QString& text, int count);
// How many characters (code points) the text holds.
int CharacterCount(const QString& text);

}  // namespace velmarq::ui
