/*
 * Looks up UTF-8 strings by number and gives them as QStrings: whole, with a value filled in, or
 * cut at the first line break.
 */
#include "app/common/res_text.h"

#include "res/strings.h"

namespace velmarq::app {
namespace {

// Of "Open\nOpen a file" the label is "Open" and the tooltip "Open a file".
QString CommandPart(int commandId, bool afterBreak) {
    const auto text = res::FindStringText(commandId);
    if (!text) {
        return {};
    }
    const QString whole = FromUtf8(*text);
    const qsizetype lineBreak = whole.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) {
        return afterBreak ? QString() : whole;
    }
    return afterBreak ? whole.mid(lineBreak + 1) : whole.left(lineBreak);
}

}  // namespace

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ResText(int id) {
    return FromUtf8(res::StringText(id));
}

QString ResTextWith(int id, const QString& value) {
    QString form = ResText(id);
    // "%s" is looked for first and wins even over an earlier "%d"; a text with neither comes back
    // unchanged, without the value.
    for (const auto place : {QLatin1String("%s"), QLatin1String("%d")}) {
        if (const qsizetype at = form.indexOf(place); at >= 0)
            return form.replace(at, place.size(), value);
    }
    return form;
}

QString CommandTooltip(int commandId) {
    return CommandPart(commandId, true);
}

QString CommandLabel(int commandId) {
    return CommandPart(commandId, false);
}

}  // namespace velmarq::app
