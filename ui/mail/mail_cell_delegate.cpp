/*
 * Paints a list cell straight from the model's data: the selection background first, then either a
 * centred icon or one line of text. Colours come from the option's palette, in its active or
 * inactive group. A long text is shortened before it is measured, so the cost of a cell follows
 * its width and not the length of its text.
 */
#include "ui/mail/mail_cell_delegate.h"

#include <QIcon>
#include <QPainter>

namespace velmarq::ui {
namespace {

constexpr int kTextMargin = 3;
constexpr int kIconSize = 16;

}  // namespace

QString ElidedCellText(const QString& text, const QFontMetrics& metrics, int width) {
    // No character that shows is narrower than two pixels, so more than width / 2 characters
    // never fit; a text cut here still ends in an ellipsis.
    const qsizetype fits = width / 2 + 1;
    if (width <= 0)
        return {};
    if (text.size() <= fits)
        return metrics.elidedText(text, Qt::ElideRight, width);
    // At width 100, fits is 51: a longer text is cut to 51 characters plus the ellipsis, and Qt
    // measures 52 characters at most.
    return metrics.elidedText(text.left(fits) + QChar(0x2026), Qt::ElideRight, width);
}

void CMailCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid()) {
        QRect place(0, 0, kIconSize, kIconSize);
        place.moveCenter(option.rect.center());
        decoration.value<QIcon>().paint(painter, place);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    // A cell of 6 pixels or less leaves no width here, and ElidedCellText then returns an empty
    // string.
    const QRect place = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    painter->save();
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(place, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      ElidedCellText(text, option.fontMetrics, place.width()));
    painter->restore();
}

}  // namespace velmarq::ui
