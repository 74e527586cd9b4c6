/*
 * Finds a spot for a small window over its owner. ShownTextAreas collects the rectangles of the
 * visible texts in global coordinates, and PlaceClearOf tries a grid of places against them before
 * it falls back to places outside the frame. The other rectangles and the point passed in must be
 * global too.
 */
#include "app/common/window_place.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>

namespace velmarq::app {
namespace {

// The tried places lie this many pixels apart.
constexpr int kStep = 4;

// The lines of a label start at its left, middle or right as it aligns them.
QRect LabelTextArea(const QLabel& label) {
    QTextDocument document;
    document.setHtml(label.text());
    // Unless the label is plain text, the document's version is measured, so that tags add no
    // width.
    const QString text =
        label.textFormat() == Qt::PlainText ? label.text() : document.toPlainText();
    if (text.trimmed().isEmpty())
        return {};
    const QRect contents = label.contentsRect();
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, label.fontMetrics().horizontalAdvance(line));
    QRect area = contents;
    // A line that wraps is measured whole, so the width is capped at the contents; the height
    // stays that of the contents, however few the lines.
    area.setWidth(std::min(contents.width(), widest));
    if (label.alignment() & Qt::AlignRight)
        area.moveRight(contents.right());
    else if (label.alignment() & Qt::AlignHCenter)
        area.moveCenter({contents.center().x(), area.center().y()});
    return {label.mapToGlobal(area.topLeft()), area.size()};
}

bool Clear(const QRect& place, const std::vector<QRect>& texts) {
    return std::none_of(texts.begin(), texts.end(),
                        [&](const QRect& text) { return place.intersects(text); });
}

// Tries each grid place from the top left and keeps the nearest clear one; gives nothing when the
// size does not fit inside or every place tried meets a text.
std::optional<QPoint> NearestInside(const std::vector<QRect>& texts, const QRect& inside,
                                    const QSize& size, const QPoint& near) {
    std::optional<QPoint> best;
    long long bestDistance = std::numeric_limits<long long>::max();
    // QRect's bottom and right are inclusive, hence the - 1: with top 0, bottom 99 and height 100,
    // y = 0 still fits.
    for (int y = inside.top(); y + size.height() - 1 <= inside.bottom(); y += kStep) {
        for (int x = inside.left(); x + size.width() - 1 <= inside.right(); x += kStep) {
            const QRect place({x, y}, size);
            const QPoint off = place.center() - near;
            const long long distance = 1LL * off.x() * off.x() + 1LL * off.y() * off.y();
            // The cheap distance test spares most calls of Clear; on a tie the earlier place
            // stays.
            if (distance < bestDistance && Clear(place, texts)) {
                best = place.topLeft();
                bestDistance = distance;
            }
        }
    }
    return best;
}

}  // namespace

std::vector<QRect> ShownTextAreas(const QWidget& owner) {
    std::vector<QRect> areas;
    for (const QWidget* child : owner.findChildren<QWidget*>()) {
        if (!child->isVisible())
            continue;
        QRect area;
        if (const auto* label = qobject_cast<const QLabel*>(child))
            area = LabelTextArea(*label);
        else if (qobject_cast<const QAbstractButton*>(child) ||
                 qobject_cast<const QLineEdit*>(child))
            area = QRect(child->mapToGlobal(QPoint()), child->size());
        // Drops the null rectangle left by a label without text or by any other kind of widget.
        if (area.isValid())
            areas.push_back(area);
    }
    return areas;
}

QPoint PlaceClearOf(const std::vector<QRect>& texts, const QRect& inside, const QRect& frame,
                    const QSize& size, const QPoint& near, const QRect& screen) {
    if (const auto found = NearestInside(texts, inside, size, near))
        return *found;
    // std::clamp needs an upper bound no lower than the lower one, which std::max ensures for a
    // window wider than the screen.
    const int left = std::clamp(frame.center().x() - size.width() / 2, screen.left(),
                                std::max(screen.left(), screen.right() - size.width() + 1));
    // Below a frame ending at 500, a window 100 high covers 501 to 600, so the screen must reach
    // 600.
    if (frame.bottom() + size.height() <= screen.bottom())
        return {left, frame.bottom() + 1};
    if (frame.top() - size.height() >= screen.top())
        return {left, frame.top() - size.height()};
    return near - QPoint(size.width() / 2, size.height() / 2);
}

}  // namespace velmarq::app
