// How a contact's card is drawn: its picture (a list's or a contact's), then the name, the header
// text and the detail lines beside the picture's decoration, each in its own area of the card and
// clipped there, always as plain text.
#pragma once

#include <QRect>
#include <QStyledItemDelegate>

namespace velmarq::ui {

// A tile and the card picture inside it.
inline constexpr int kCardTileWidth = 260;
inline constexpr int kCardTileHeight = 175;
inline constexpr int kCardPictureWidth = 255;
inline constexpr int kCardPictureHeight = 171;

// Where a card's texts go, relative to the picture's top left.
struct CardAreas {
    QRect name;
    QRect header;
    QRect details;
};
CardAreas CardTextAreas(bool isList);

class CContactCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace velmarq::ui
