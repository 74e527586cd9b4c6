// How a cell of the mail list is drawn: its image centred, or its text on one line, cut with an
// ellipsis at the cell's edge, always as plain text. Lighter than the style's item drawing, which
// lays out a cell's whole text (a subject may be long) before cutting it, on every page drawn.
#pragma once

#include <QStyledItemDelegate>

namespace velmarq::ui {

class CMailCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The text as drawn in a cell that wide: cut at the edge with an ellipsis. Only as much of a long
// text as could ever fit is laid out.
QString ElidedCellText(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace velmarq::ui
