// Texts kept as UTF-8, the string table's among them, as Qt strings, and the parts of a command's
// text.
#pragma once

#include <QString>

#include <string_view>

namespace velmarq::app {

// UTF-8 bytes as a Qt string.
QString FromUtf8(std::string_view text);

// The text of that number, converted from UTF-8.
QString ResText(int id);

// The text of that number with its first "%s" or "%d" replaced by value (taken as it is, even when
// it holds a "%s" itself).
QString ResTextWith(int id, const QString& value);

// A command's tooltip: the text after the line break of the string stored under the command's
// number; empty when the table has no such string or it has no line break.
QString CommandTooltip(int commandId);

// A command's label: the text before the line break of the string stored under its number.
QString CommandLabel(int commandId);

}  // namespace velmarq::app
