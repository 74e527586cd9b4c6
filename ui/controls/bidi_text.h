// Mailbox texts in a left-to-right window. A name or subject in a right-to-left script (Hebrew,
// Arabic) keeps its own direction, but as a piece of the line: it stays where the window puts
// the text, and the entries of a list keep their order. Text with nothing right-to-left in it is
// returned as it is.
#pragma once

#include <QString>

namespace velmarq::ui {

// True when the text holds a character written right to left.
bool HasRightToLeft(const QString& text);
// The whole text as one piece of its own direction (a Unicode isolate).
QString IsolatedText(const QString& text);
// Each entry of a list separated by ";" as one piece of its own direction.
QString IsolatedList(const QString& text);

}  // namespace velmarq::ui
