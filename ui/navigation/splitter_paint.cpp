/*
 * Paints the splitter's edges, buttons and glyphs from the arguments alone and keeps no state
 * between calls. DrawButton fills and frames the button by its state and look, then lays the glyph
 * over it; the frames all come down to DrawEdge, called once or twice. DrawEdge and DrawGlyph save
 * the painter before they change its pen, hints, brush or clip and restore it on leaving, so the
 * order of calls affects only what covers what.
 */
#include "ui/navigation/splitter_paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>

#include "ui/navigation/bi_splitter_wnd.h"

namespace velmarq::ui {

QRect ToQRect(const SplitterRect& r) {
    // Built from width and height, since QRect's own right() is left + width - 1, the last pixel
    // inside.
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// All four lines lie inside the rectangle: with left 0 and width 10 the right line is at x = 9.
// The second colour is drawn last and so takes the top right and bottom left corners, which both
// pairs share.
void DrawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight) {
    if (rect.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(topLeft, 1));
    painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    painter.setPen(QPen(bottomRight, 1));
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.restore();
}

namespace {

// Two nested one-pixel edges, the outer pair first.
void DrawDoubleEdge(QPainter& painter, const QRect& rect, const QColor& outerTopLeft,
                    const QColor& outerBottomRight, const QColor& innerTopLeft,
                    const QColor& innerBottomRight) {
    DrawEdge(painter, rect, outerTopLeft, outerBottomRight);
    // One pixel in on each side: a 10 by 10 frame has an 8 by 8 one inside. A 2 by 2 frame leaves
    // an empty rectangle, which DrawEdge skips.
    DrawEdge(painter, rect.adjusted(1, 1, -1, -1), innerTopLeft, innerBottomRight);
}

// A button in the normal state is a plain fill without a frame, and a look outside the three cases
// also gets just the fill. A state that is neither normal nor hot is framed as pressed.
void DrawButtonFrame(QPainter& painter, const QRect& rect, int state, std::uint32_t look,
                     const SplitterColors& colors) {
    const bool flatHot = state == kBtnHot && look == kPaneLookFlat;
    painter.fillRect(rect, flatHot ? colors.hotFill : colors.face);
    if (state == kBtnNormal) {
        return;
    }
    const bool hot = state == kBtnHot;
    switch (look) {
        case kPaneLook3D:
            // Hot looks raised, light at the top left; pressed swaps the two colours and looks
            // sunken.
            DrawEdge(painter, rect, hot ? colors.highlight : colors.shadow,
                     hot ? colors.shadow : colors.highlight);
            break;
        case kPaneLook3DDouble:
            if (hot) {
                DrawDoubleEdge(painter, rect, colors.highlight, colors.frame, colors.face,
                               colors.shadow);
            } else {
                DrawDoubleEdge(painter, rect, colors.frame, colors.highlight, colors.shadow,
                               colors.face);
            }
            break;
        case kPaneLookFlat: {
            const QColor& edge = hot ? colors.hotFrame : colors.line;
            DrawEdge(painter, rect, edge, edge);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void DrawButton(QPainter& painter, const CBtn& button, int glyph, std::uint32_t look, int glyphSize,
                const SplitterColors& colors) {
    if (button.IsEmpty()) {
        return;
    }
    const QRect rect = ToQRect(button);
    DrawButtonFrame(painter, rect, button.m_nState, look, colors);
    // A pressed button's glyph moves by one pixel, as a pushed key does.
    const QRect glyphRect = button.m_nState == kBtnPressed ? rect.translated(1, 1) : rect;
    DrawGlyph(painter, glyphRect, glyph, glyphSize, colors.line);
}

void DrawGlyph(QPainter& painter, const QRect& rect, int glyph, int size, const QColor& color) {
    // Leaves a pixel free on each side: size 20 in a 16 by 14 button gives min(20, 14, 12) = 12.
    // Below 3 nothing is drawn.
    const int side = std::min({size, rect.width() - 2, rect.height() - 2});
    if (side < 3) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(rect);
    // The centre is taken in fractions; QRect's own center() rounds to whole pixels and would set
    // the glyph off to one side in an even width.
    const QPointF c = QRectF(rect).center();
    // With side 12, h is 3: the left arrow runs from x - 3 to x + 3 and from y - 6 to y + 6, so it
    // is 6 wide and 12 high.
    const double h = side / 4.0;  // half the arrow's short side
    QPolygonF arrow;
    switch (glyph) {
        case kGlyphLeft:
            arrow << QPointF(c.x() - h, c.y()) << QPointF(c.x() + h, c.y() - 2 * h)
                  << QPointF(c.x() + h, c.y() + 2 * h);
            break;
        case kGlyphRight:
            arrow << QPointF(c.x() + h, c.y()) << QPointF(c.x() - h, c.y() - 2 * h)
                  << QPointF(c.x() - h, c.y() + 2 * h);
            break;
        case kGlyphDown:
            arrow << QPointF(c.x(), c.y() + h) << QPointF(c.x() - 2 * h, c.y() - h)
                  << QPointF(c.x() + 2 * h, c.y() - h);
            break;
        case kGlyphUp:
            arrow << QPointF(c.x(), c.y() - h) << QPointF(c.x() - 2 * h, c.y() + h)
                  << QPointF(c.x() + 2 * h, c.y() + h);
            break;
        // Every index other than the four arrows gives the cross. It is stroked, not filled, so it
        // restores the painter and leaves before the polygon code. With side 20 the pen is 2 wide
        // and each stroke spans 10 pixels across.
        default: {
            const double r = side / 4.0;
            painter.setPen(QPen(color, std::max(1.2, side / 10.0), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
            painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
            painter.restore();
            return;
        }
    }
    // Without an outline the filled arrow keeps exactly the size worked out above.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(arrow);
    painter.restore();
}

}  // namespace velmarq::ui
