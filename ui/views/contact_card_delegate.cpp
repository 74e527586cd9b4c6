#include "ui/views/contact_card_delegate.h"

#include <QPainter>
#include <QStringList>

#include "res/image_ids.h"
#include "res/pixmaps.h"
#include "ui/views/contact_card_text.h"
#include "ui/views/contact_tiles_model.h"

namespace velmarq::ui {
namespace {

constexpr int kRightMargin = 8;
constexpr int kBottomMargin = 6;

// The texts start right of the picture's decoration: a list's group of people is wider than a
// contact's strip, and detail lines sit further in than the name.
struct CardColumns {
    int name;
    int details;
};
constexpr CardColumns kContactColumns{40, 56};
constexpr CardColumns kListColumns{64, 76};

void DrawClipped(QPainter& painter, const QRect& area, int flags, const QString& text) {
    painter.save();
    painter.setClipRect(area);
    painter.drawText(area, flags, text);
    painter.restore();
}

// As many whole lines as the area holds, each cut at its right edge with an ellipsis: a line is
// never shown in part, and the text never leaves its area. When not all fit, the last says how
// many more there are.
void DrawLines(QPainter& painter, const QRect& area, const QStringList& lines) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int step = metrics.lineSpacing();
    const int room =
        area.height() < metrics.height() ? 0 : 1 + (area.height() - metrics.height()) / step;
    int top = area.top();
    for (const QString& line : CardLinesShown(lines, room)) {
        const QRect place(area.left(), top, area.width(), metrics.height());
        DrawClipped(painter, place, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    metrics.elidedText(line, Qt::ElideRight, area.width()));
        top += step;
    }
}

}  // namespace

CardAreas CardTextAreas(bool isList) {
    const CardColumns columns = isList ? kListColumns : kContactColumns;
    const int right = kCardPictureWidth - kRightMargin;
    return {
        QRect(QPoint(columns.name, 10), QPoint(right, 33)),
        QRect(QPoint(columns.name, 38), QPoint(right, 99)),
        QRect(QPoint(columns.details, 104), QPoint(right, kCardPictureHeight - kBottomMargin)),
    };
}

QSize CContactCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kCardTileWidth, kCardTileHeight};
}

void CContactCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const bool isList = index.data(kCardIsListRole).toBool();
    QRect picture(0, 0, kCardPictureWidth, kCardPictureHeight);
    picture.moveCenter(option.rect.center());
    painter->save();
    painter->drawPixmap(picture.topLeft(),
                        res::Image(isList ? res::kListCardImage : res::kContactCardImage));
    painter->translate(picture.topLeft());
    painter->setPen(Qt::black);
    const CardAreas areas = CardTextAreas(isList);

    QFont nameFont = option.font;
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    painter->setFont(nameFont);
    DrawClipped(*painter, areas.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                  Qt::ElideRight, areas.name.width()));

    // Each value once, from the top of the header's place to the foot of the details'.
    painter->setFont(option.font);
    DrawLines(*painter, areas.header.united(areas.details),
              index.data(kCardLinesRole).toStringList());
    painter->restore();
}

}  // namespace velmarq::ui
