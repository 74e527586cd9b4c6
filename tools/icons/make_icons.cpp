// Draws the program's images into res/images/: flat icons on a transparent ground, each drawn on a
// 32-unit square and scaled to its size. A strip holds its images side by side, one square each.
// Built on request (cmake --build <dir> --target velmarq-make-icons) and run as
//   velmarq-make-icons res/images [contact-sheet.png]
// The contact sheet (in pages) shows every image at its size and magnified, on a light and a dark
// ground.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter&)>;

// The palette: a few flat colours, each with a darker edge.
const QColor kBlue(0x2F, 0x6F, 0xB5);
// The palette is made of namespace-scope QColor constants used by many drawing functions, so
// changing one value alters several pictures at once. Most pair a fill with a Dark edge colour,
// which callers pass side by side to fillOutlined.
const QColor kBlueDark(0x1D, 0x4A, 0x7E);
const QColor kSky(0x8C, 0xC4, 0xF0);
const QColor kOrange(0xF0, 0x8A, 0x24);
const QColor kOrangeDark(0xB8, 0x62, 0x10);
const QColor kRed(0xD6, 0x3C, 0x36);
const QColor kRedDark(0x9A, 0x22, 0x1E);
const QColor kGreen(0x32, 0x9E, 0x4F);
const QColor kGreenDark(0x1E, 0x6B, 0x33);
const QColor kYellow(0xF6, 0xC5, 0x2B);
const QColor kYellowDark(0xB0, 0x84, 0x0C);
const QColor kFolder(0xF2, 0xC0, 0x5C);
const QColor kFolderDark(0xB5, 0x85, 0x28);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kPaperEdge(0x7C, 0x88, 0x96);
const QColor kInk(0x9A, 0xA6, 0xB4);
const QColor kGrey(0x5E, 0x69, 0x75);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Lines are drawn this much wider than their width on the 32-unit square, so that the small
// images keep their outlines when scaled down.
double gStroke = 1.0;

void fillOutlined(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& edge,
                  double width = 1.5) {
    p.setPen(QPen(edge, width * gStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath rounded(QRectF r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath ellipse(QPointF centre, double rx, double ry) {
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // addPolygon leaves its subpath open. A fill would close it by itself, but the outline would
    // lack the edge from the last point back to the first.
    path.closeSubpath();
    return path;
}

// The round caps reach half the stroke width beyond a and b, so a line looks longer than its two
// points say. The call leaves its pen set and does not touch the brush, which is why filled shapes
// drawn after a line first switch the pen off again.
void line(QPainter& p, QPointF a, QPointF b, const QColor& colour, double width) {
    p.setPen(QPen(colour, width * gStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
}

// A sheet of paper with a folded corner and grey text lines.
void document(QPainter& p, QRectF r, int lines = 4) {
    // The folded corner takes 30% of the sheet's width in both directions, so a sheet 22 units
    // wide gets a fold of 6.6.
    const double fold = r.width() * 0.3;
    fillOutlined(p,
                 polygon({r.topLeft(),
                          {r.right() - fold, r.top()},
                          {r.right(), r.top() + fold},
                          r.bottomRight(),
                          r.bottomLeft()}),
                 kPaper, kPaperEdge);
    // The turned-down corner is a triangle with its right angle inside the sheet. It shares its
    // slanted edge with the cut corner of the sheet, so both polygons must use the same fold
    // value.
    fillOutlined(p,
                 polygon({{r.right() - fold, r.top()},
                          {r.right() - fold, r.top() + fold},
                          {r.right(), r.top() + fold}}),
                 QColor(0xE4, 0xE9, 0xEE), kPaperEdge, 1.2);
    // Spreads the text lines from just under the fold to near the bottom. The maximum avoids a
    // division by zero when a caller asks for 0 lines, in which case the loop draws nothing. For
    // the 22 x 28 sheet at top 2 with 6 lines the step is (28 - 6.6 - 3) / 6, about 3.07, so the
    // lines run from y 10.6 to about 25.9, above the bottom edge at 30.
    const double step = (r.height() - fold - 3) / std::max(lines, 1);
    for (int i = 0; i < lines; ++i) {
        const double y = r.top() + fold + 2 + i * step;
        // Odd lines end 3 units earlier than even ones, which gives the text a ragged right
        // margin.
        line(p, {r.left() + 3, y}, {r.right() - 3 - (i % 2) * 3, y}, kInk, 1.5);
    }
}

// A closed envelope.
void envelope(QPainter& p, QRectF r, const QColor& fill = kPaper, const QColor& edge = kBlueDark) {
    // The body is drawn first and the flap as an open V over it, dipping to 60% of the height at
    // the middle. The V starts one unit inside the top corners, so that its ends stay within the
    // body's rounded outline.
    fillOutlined(p, rounded(r, 1.5), fill, edge);
    QPainterPath flap;
    flap.moveTo(r.topLeft() + QPointF(1, 1));
    flap.lineTo(r.center().x(), r.top() + r.height() * 0.6);
    flap.lineTo(r.topRight() + QPointF(-1, 1));
    // fillOutlined has left the fill colour in the brush, and drawPath would fill the open V with
    // it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(edge, 1.5 * gStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(flap);
}

// A magnifying glass: lens centred at `centre`, handle towards the bottom right.
void magnifier(QPainter& p, QPointF centre, double radius) {
    // At 45 degrees the lens's rim lies at about 0.707 of the radius in x and y. Starting the
    // handle at 0.72 puts it just outside the rim, and the lens drawn afterwards covers the joint
    // with its outline.
    const double d = radius * 0.72;
    line(p, centre + QPointF(d, d), centre + QPointF(radius * 1.75, radius * 1.75), kGrey, 4);
    // The lens colour has an alpha of 0xD8, so what was drawn before it still shows through
    // faintly. The magnifier therefore has to come after the picture it seems to look at.
    fillOutlined(p, ellipse(centre, radius, radius), QColor(0xDD, 0xEE, 0xFB, 0xD8), kGrey, 2.5);
    line(p, centre + QPointF(-radius * 0.45, -radius * 0.2),
         centre + QPointF(-radius * 0.15, -radius * 0.5), kWhite, 1.6);
}

// A disc with a sign drawn on it.
void disc(QPainter& p, const QColor& fill, const QColor& edge) {
    fillOutlined(p, ellipse({16, 16}, 14, 14), fill, edge, 1.5);
}

// The signs are laid out around x 16 to fit the circle that disc() draws at (16, 16). They paint
// only themselves, so the disc has to be drawn first.
void informationSign(QPainter& p, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(16, 9), 2.4, 2.4);
    p.drawRoundedRect(QRectF(13.8, 13, 4.4, 12), 1.2, 1.2);
}

void questionSign(QPainter& p, const QColor& colour) {
    QPainterPath hook;
    hook.moveTo(11.5, 12);
    hook.cubicTo(11.5, 6.5, 20.5, 6.5, 20.5, 11.5);
    hook.cubicTo(20.5, 15, 16, 15.5, 16, 19.5);
    // The hook is an open curve and needs a pen without a brush; the dot below it needs a brush
    // without a pen. Leaving either set from the other half would fill the hook's bend or thicken
    // the dot.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 4 * gStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(16, 24.5), 2.4, 2.4);
}

// Draws a bar that narrows from 4 units at `top` to 2.2 at `bottom`, with a dot centred at `dot`.
// The flat ellipse at top + 1 reaches 0.2 above the bar and rounds its upper end.
void exclamationSign(QPainter& p, const QColor& colour, double top, double bottom, double dot) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath bar;
    bar.moveTo(14, top);
    bar.lineTo(18, top);
    bar.lineTo(17.1, bottom);
    bar.lineTo(14.9, bottom);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(16, top + 1), 2, 1.2);
    p.drawEllipse(QPointF(16, dot), 2.2, 2.2);
}

// A page of a calendar: a red head with two rings and a grid of `columns` x `rows` cells, the
// cells of the first `marked` columns blue and the others light grey.
void calendarPage(QPainter& p, int columns, int rows, int marked) {
    const QRectF page(3, 5, 26, 24);
    fillOutlined(p, rounded(page, 2), kPaper, kPaperEdge);
    QPainterPath head;
    head.addRoundedRect(QRectF(page.left(), page.top(), page.width(), 7), 2, 2);
    // The plain rectangle covers the lower 4 units of the 7-unit head, so that the head's bottom
    // corners are square while its top ones stay rounded like the page.
    head.addRect(QRectF(page.left(), page.top() + 3, page.width(), 4));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    // The two shapes overlap, and a QPainterPath fills by the odd-even rule unless told otherwise,
    // so the shared area would stay unpainted. simplified() merges them into one outline.
    p.drawPath(head.simplified());
    for (double x : {9.5, 22.5})
        line(p, {x, 3}, {x, 7.5}, kGrey, 2.2);
    p.setPen(Qt::NoPen);
    const QRectF grid(5.5, 14, 21, 12.5);
    const double gap = 1.2;
    // w and h are distances from one cell to the next, gap included. Adding one gap to the grid's
    // size before dividing makes the last cell end exactly at the grid's edge: with 7 columns w is
    // 22.2 / 7, about 3.17, a cell is about 1.97 wide, and 7 * 3.17 - 1.2 gives 21 again. Neither
    // columns nor rows may be 0.
    const double w = (grid.width() + gap) / columns;
    const double h = (grid.height() + gap) / rows;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            // Whole columns are marked, counted from the left: 5 of 7 makes columns 0 to 4 blue,
            // and 0 leaves the grid grey.
            p.setBrush(c < marked ? kBlue : QColor(0xA8, 0xB7, 0xC8));
            p.drawRect(QRectF(grid.left() + c * w, grid.top() + r * h, w - gap, h - gap));
        }
}

// An arrow along a circle's arc from `start` degrees through `span` degrees, with a head.
void arcArrow(QPainter& p, QPointF centre, double radius, double start, double span,
              const QColor& colour, double width) {
    // Qt measures arc angles in degrees anticlockwise from three o'clock, while y grows downwards.
    // That is why the sine is subtracted when the arc's end is worked out below.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(box, start);
    arc.arcTo(box, start, span);
    p.setBrush(Qt::NoBrush);
    // The flat cap stops the stroke at the arc's end, where the head's base lies. A round cap
    // would reach on under the narrowing head.
    p.setPen(QPen(colour, width * gStroke, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(arc);
    // The head at the end of the arc, pointing along it.
    const double end = (start + span) * M_PI / 180.0;
    // This point is the middle of the head's base; the point of the arrow lies further on. For
    // centre (16, 16), radius 11, start 110 and span 150 the end angle is 260 degrees and the
    // point is about (14.1, 26.8).
    const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
    const double dir = span > 0 ? 1 : -1;
    // The unit tangent of the circle at the arc's end, turned round for a negative span so that
    // the head follows the direction of travel. At 260 degrees with a positive span it is about
    // (0.98, 0.17), so the head points to the right along the bottom of the circle.
    const QPointF along(-std::sin(end) * dir, -std::cos(end) * dir);
    const QPointF across(std::cos(end), -std::sin(end));
    const double s = width * 1.6;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The head is 2 * s wide and 1.2 * s long, so it extends the arrow beyond the given span. With
    // a width of 3.5, s is 5.6 and the head reaches about 6.7 units past the arc's end. The size
    // comes from the plain width and does not grow with gStroke.
    p.drawPolygon(QPolygonF({tip + along * s * 1.2, tip + across * s, tip - across * s}));
}

// An arrow pointing right along y from `left` to its tip at `tip`.
void rightArrow(QPainter& p, double left, double tip, double y, double half, const QColor& colour,
                double width) {
    // The head is 1.2 times as long as its half height, and the shaft runs one unit into it so
    // that no seam shows. In the exit picture the tip is at 30 and half is 6, so the base is at
    // 22.8 and the shaft ends at 23.8.
    const double base = tip - half * 1.2;
    line(p, {left, y}, {base + 1, y}, colour, width);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(tip, y), QPointF(base, y - half), QPointF(base, y + half)}));
}

// The command images of the main categories.
void drawOpenMailbox(QPainter& p) {
    // Painted from back to front: the folder's back, the envelope over it, then the slanted front,
    // which meets the envelope's lower edge so that the mail seems to stand in the folder.
    fillOutlined(p, polygon({{2, 8}, {11, 8}, {13.5, 11}, {28, 11}, {28, 27}, {2, 27}}),
                 kFolderDark.lighter(130), kFolderDark);
    envelope(p, QRectF(9, 4, 16, 11));
    fillOutlined(p, polygon({{6, 15}, {31, 15}, {28, 27}, {2, 27}}), kFolder, kFolderDark);
}

void drawSave(QPainter& p) {
    fillOutlined(p, polygon({{4, 4}, {24, 4}, {28, 8}, {28, 28}, {4, 28}}), kBlue, kBlueDark);
    fillOutlined(p, rounded(QRectF(9, 4.8, 13, 8.5), 0.8), QColor(0xE6, 0xEC, 0xF2), kBlueDark,
                 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlueDark);
    p.drawRect(QRectF(17.5, 6.3, 2.6, 5.5));
    fillOutlined(p, rounded(QRectF(8, 17, 16, 11), 1), kPaper, kBlueDark, 1.2);
    for (double y : {20.5, 24.0})
        line(p, {10.5, y}, {21.5, y}, kInk, 1.3);
}

void drawExit(QPainter& p) {
    fillOutlined(p, rounded(QRectF(4, 3, 15, 26), 1), QColor(0xC8, 0x9B, 0x6A),
                 QColor(0x7E, 0x55, 0x2E));
    // The door leaf shares the frame's left edge and its right edge is set lower, from y 6 to y
    // 31, which makes it look swung open. The red arrow is drawn last and leads from inside the
    // frame out to the right.
    fillOutlined(p, polygon({{4, 3}, {13, 6}, {13, 31}, {4, 29}}), QColor(0x9E, 0x6F, 0x42),
                 QColor(0x6A, 0x45, 0x22), 1.3);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(11, 17), 1.2, 1.2);
    rightArrow(p, 16, 30, 16, 6, kRed, 3.5);
}

void drawReadingPane(QPainter& p) {
    fillOutlined(p, rounded(QRectF(2.5, 4.5, 27, 23), 1.5), kPaper, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(3.3, 5.3, 25.4, 4));
    p.setBrush(QColor(0xD5, 0xDD, 0xE6));
    p.drawRect(QRectF(3.3, 9.3, 9.5, 17.4));
    line(p, {13, 9.5}, {13, 27}, kBlueDark, 1.2);
    for (double y : {13.5, 17.0, 20.5})
        line(p, {15.5, y}, {26, y}, kInk, 1.5);
    for (double y : {13.0, 16.5, 20.0, 23.5})
        line(p, {5, y}, {11, y}, kBlue, 1.5);
    line(p, {18, 24}, {25, 24}, kOrange, 1.8);
    // line() has just set an orange pen, which would outline the two arrowheads and make them
    // larger. The shaft runs from 18 to 25, inside heads whose points are at 16 and 27.
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawPolygon(QPolygonF({QPointF(16, 24), QPointF(19, 21.6), QPointF(19, 26.4)}));
    p.drawPolygon(QPolygonF({QPointF(27, 24), QPointF(24, 21.6), QPointF(24, 26.4)}));
}

void drawLogReport(QPainter& p) {
    fillOutlined(p, rounded(QRectF(5, 5, 22, 25), 1.5), QColor(0xC8, 0x9B, 0x6A),
                 QColor(0x7E, 0x55, 0x2E));
    // Asks for no text lines, because the rows with their ticks are drawn below at their own
    // spacing: y 14, 17.6, 21.2 and 24.8.
    document(p, QRectF(8, 8, 16, 20), 0);
    fillOutlined(p, rounded(QRectF(11, 3, 10, 5), 1.5), kGrey, kGrey.darker(140), 1.2);
    for (int i = 0; i < 4; ++i) {
        const double y = 14 + i * 3.6;
        line(p, {10.5, y - 0.6}, {11.8, y + 0.6}, kGreen, 1.4);
        line(p, {11.8, y + 0.6}, {13.5, y - 1.4}, kGreen, 1.4);
        line(p, {15.5, y}, {21.5 - (i % 2) * 2, y}, kInk, 1.5);
    }
}

void drawFind(QPainter& p) {
    envelope(p, QRectF(2, 4, 22, 15));
    magnifier(p, {19, 18}, 6.5);
}

void drawUpdate(QPainter& p) {
    // Two anticlockwise arcs, from 110 to 260 degrees and from 290 to 440, which is 80 again. The
    // gaps of 30 degrees between them give the arrowheads room, since a head extends past the end
    // of its arc.
    arcArrow(p, {16, 16}, 11, 110, 150, kGreen, 3.5);
    arcArrow(p, {16, 16}, 11, 290, 150, kGreen, 3.5);
    line(p, {16, 9}, {16, 18}, kBlue, 3.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(16, 23.5), QPointF(10.5, 17), QPointF(21.5, 17)}));
}

void drawHelpTopics(QPainter& p) {
    fillOutlined(p, rounded(QRectF(5, 3, 21, 26), 2), kBlue, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 25, 19, 3));
    line(p, {9, 3.5}, {9, 24.5}, kBlueDark, 1.4);
    p.save();
    // Read from the last call to the first: the sign's middle (16, 16) moves to the origin,
    // shrinks to 0.62 and lands at (17.5, 14) on the cover. The dot at (16, 24.5) thus ends up at
    // about (17.5, 19.3). The stroke widths shrink along with it.
    p.translate(17.5, 14);
    p.scale(0.62, 0.62);
    p.translate(-16, -16);
    questionSign(p, kWhite);
    p.restore();
}

void drawSupport(QPainter& p) {
    // Subtracting the inner circle makes a real ring, so the middle stays transparent instead of
    // being painted white.
    QPainterPath ring = ellipse({16, 16}, 13, 13) - ellipse({16, 16}, 6, 6);
    fillOutlined(p, ring, kWhite, kRedDark, 1.4);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    for (int i = 0; i < 4; ++i) {
        QPainterPath segment;
        segment.moveTo(16, 16);
        // arcTo draws a line from the centre to the start of the arc, so each segment is a wedge.
        // The wedges start at 20, 110, 200 and 290 degrees and span 50, which leaves white
        // stretches of 40 degrees. Intersecting with the ring cuts off their inner parts.
        segment.arcTo(QRectF(3, 3, 26, 26), 20 + i * 90, 50);
        segment.closeSubpath();
        p.drawPath(segment & ring);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRedDark, 1.4 * gStroke));
    // The ring is outlined a second time because the red segments reach to its border and cover
    // the inner half of the first outline.
    p.drawPath(ring);
}

void drawKnowledgebase(QPainter& p) {
    QPainterPath bulb;
    bulb.moveTo(12, 21);
    bulb.cubicTo(12, 17.5, 6, 15.5, 6, 11);
    bulb.cubicTo(6, 5.5, 10.5, 2, 16, 2);
    bulb.cubicTo(21.5, 2, 26, 5.5, 26, 11);
    bulb.cubicTo(26, 15.5, 20, 17.5, 20, 21);
    bulb.closeSubpath();
    fillOutlined(p, bulb, kYellow, kYellowDark);
    line(p, {13.5, 20}, {13.5, 14}, kYellowDark, 1.2);
    line(p, {18.5, 20}, {18.5, 14}, kYellowDark, 1.2);
    line(p, {13.5, 14}, {18.5, 14}, kYellowDark, 1.2);
    fillOutlined(p, rounded(QRectF(11.5, 21.5, 9, 7), 1.5), QColor(0xB4, 0xBC, 0xC6), kGrey, 1.2);
    line(p, {12, 25}, {20, 25}, kGrey, 1.1);
    line(p, {14, 30}, {18, 30}, kGrey, 2);
    line(p, {11, 7.5}, {12.5, 6}, kWhite, 1.6);
}

void drawEnquiry(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2, 4, 28, 19), 5, 5);
    // The tail starts a second subpath that overlaps the bubble. simplified() joins the two before
    // drawing, otherwise the bubble's edge would run through the tail and the overlap would be
    // left unfilled.
    bubble.moveTo(8, 21);
    bubble.lineTo(7, 29);
    bubble.lineTo(15, 22);
    fillOutlined(p, bubble.simplified(), kOrange, kOrangeDark);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    for (double x : {9.5, 16.0, 22.5})
        p.drawEllipse(QPointF(x, 13.5), 2.3, 2.3);
}

void drawAbout(QPainter& p) {
    disc(p, kBlue, kBlueDark);
    informationSign(p, kWhite);
}

// The calendar category: "GoTo" and the four modes.
void drawGoTo(QPainter& p) {
    calendarPage(p, 4, 3, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // The disc reaches to 31 on the right and at the bottom, just inside the 32-unit square to
    // which render() clips.
    p.drawEllipse(QPointF(23, 23), 8, 8);
    rightArrow(p, 18.5, 28.5, 23, 4, kWhite, 2.4);
}

// Day: one column; work week: five of seven; week: all seven; month: a grid.
void drawDay(QPainter& p) {
    calendarPage(p, 1, 1, 1);
}
void drawWorkWeek(QPainter& p) {
    calendarPage(p, 7, 1, 5);
}
void drawWeek(QPainter& p) {
    calendarPage(p, 7, 1, 7);
}
void drawMonth(QPainter& p) {
    calendarPage(p, 4, 3, 0);
}
void drawCalendar(QPainter& p) {
    calendarPage(p, 4, 3, 1);
}

// The application button: a mail envelope with a green mark of repair.
void drawApplication(QPainter& p) {
    envelope(p, QRectF(1.5, 5, 25, 18), QColor(0xF3, 0xF7, 0xFC), kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(23, 22), 8, 8);
    p.setBrush(Qt::NoBrush);
    // This width leaves out gStroke, which makes no difference at 32 pixels, the size at which
    // imageFiles() lists this picture.
    p.setPen(QPen(kWhite, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(19, 22.5), QPointF(22, 25.5), QPointF(27.5, 18.5)}));
}

void drawStop(QPainter& p) {
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees turns the octagon so that flat sides lie at the top, bottom,
        // left and right. The first corner is at about (29.4, 21.5); starting at 0 would stand it
        // on a point.
        const double a = (22.5 + i * 45) * M_PI / 180.0;
        octagon << QPointF(16 + 14.5 * std::cos(a), 16 + 14.5 * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(octagon);
    path.closeSubpath();
    fillOutlined(p, path, kRed, kRedDark, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(7, 13, 18, 6), 1.2, 1.2);
}

// The message pictures.
void drawQuestion(QPainter& p) {
    disc(p, kOrange, kOrangeDark);
    questionSign(p, kWhite);
}
void drawInformation(QPainter& p) {
    disc(p, kOrange, kOrangeDark);
    informationSign(p, kWhite);
}
void drawFailure(QPainter& p) {
    disc(p, kRed, kRedDark);
    line(p, {10.5, 10.5}, {21.5, 21.5}, kWhite, 4);
    line(p, {21.5, 10.5}, {10.5, 21.5}, kWhite, 4);
}
void drawWarning(QPainter& p) {
    QPainterPath triangle;
    triangle.moveTo(16, 2.5);
    triangle.lineTo(30.5, 28.5);
    triangle.lineTo(1.5, 28.5);
    triangle.closeSubpath();
    p.setPen(QPen(kYellowDark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kYellow);
    p.drawPath(triangle);
    exclamationSign(p, QColor(0x30, 0x30, 0x30), 10.5, 19.5, 23.8);
}

// The generic attachment: a sheet with a paper clip across it.
void drawAttachment(QPainter& p) {
    // The sheet is drawn without its own text lines; three lines are placed from y 16 down, clear
    // of the fold. The clip comes last so that it lies over both.
    document(p, QRectF(5, 2, 22, 28), 0);
    for (double y : {16.0, 20.5, 25.0})
        line(p, {9, y}, {23, y}, kInk, 1.5);
    QPainterPath clip;
    clip.moveTo(18, 8);
    clip.lineTo(18, 19);
    clip.cubicTo(18, 24, 10, 24, 10, 19);
    clip.lineTo(10, 6);
    clip.cubicTo(10, 1.5, 15, 1.5, 15, 6);
    clip.lineTo(15, 17);
    p.setBrush(Qt::NoBrush);
    p.setPen(
        QPen(QColor(0x3E, 0x46, 0x50), 2.4 * gStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(clip);
}

// "Advance Scan": a mailbox file seen as its stored layers, searched through.
void drawAdvanceScan(QPainter& p) {
    const QColor fill(0x6E, 0x9F, 0xD6);
    // Runs from the lowest layer to the highest, at y 20, 13.5 and 7. A layer bulges down to y + 9
    // while the next one starts at y + 6.5, so the upper must be painted over the lower to look
    // stacked.
    for (int i = 2; i >= 0; --i) {
        const double y = 7 + i * 6.5;
        QPainterPath layer;
        layer.addRect(QRectF(3, y, 20, 6));
        layer.addEllipse(QPointF(13, y + 6), 10, 3);
        fillOutlined(p, layer.simplified(), fill, kBlueDark, 1.3);
    }
    // The light top face is added once, after the loop, since the tops of the lower layers are
    // hidden by the ones above.
    fillOutlined(p, ellipse({13, 7}, 10, 3), kSky, kBlueDark, 1.3);
    magnifier(p, {21, 19}, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    QPainterPath bolt =
        polygon({{22, 14.5}, {18.5, 20}, {21, 20}, {20, 24}, {23.8, 18}, {21.3, 18}});
    p.drawPath(bolt);
}

// File types: a sheet for the kinds of document, with a coloured badge at its lower left that
// carries the kind's sign; a picture, a note, a film, a box and an envelope for the others.
const QRectF kTypeSheet(8, 2, 20, 28);
// The badge's middle is (10.5, 22), and the signs drawn on it are placed around that point. Moving
// the badge means moving the coordinates in the functions that call typeBadge().
const QRectF kTypeBadge(2, 15, 17, 14);

// Paints the sheet first and the badge over its lower left. Callers must draw their sign after
// this call, or the badge covers it.
void typeBadge(QPainter& p, const QColor& fill, const QColor& edge) {
    document(p, kTypeSheet, 5);
    fillOutlined(p, rounded(kTypeBadge, 2), fill, edge, 1.2);
}

void drawTextFile(QPainter& p) {
    document(p, QRectF(5, 2, 22, 28), 6);
}

void drawWordDocument(QPainter& p) {
    typeBadge(p, kBlue, kBlueDark);
    for (double y : {19.0, 22.0, 25.0})
        line(p, {5.5, y}, {15.5, y}, kWhite, 1.6);
}

void drawSpreadsheet(QPainter& p) {
    typeBadge(p, kGreen, kGreenDark);
    line(p, {10.5, 17.5}, {10.5, 26.5}, kWhite, 1.6);
    line(p, {4.5, 22}, {16.5, 22}, kWhite, 1.6);
}

void drawPresentation(QPainter& p) {
    typeBadge(p, kOrange, kOrangeDark);
    QPainterPath pie;
    pie.moveTo(10.5, 22);
    // Sweeps 270 degrees anticlockwise from twelve o'clock, which leaves the upper right quarter
    // of the pie out.
    pie.arcTo(QRectF(6, 17.5, 9, 9), 90, 270);
    pie.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawPath(pie);
}

void drawPdf(QPainter& p) {
    typeBadge(p, kRed, kRedDark);
    // Three loops joined at the middle, as printed documents are often marked.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kWhite, 1.5 * gStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Two mirrored curves run from (10.5, 18) to the badge's lower corners, and a level stroke at
    // y 23.5 crosses them. The moveTo calls begin separate pieces, so that no line connects the
    // end of one to the start of the next.
    QPainterPath loops;
    loops.moveTo(10.5, 18);
    loops.cubicTo(13, 18, 8, 26, 5.5, 26);
    loops.moveTo(10.5, 18);
    loops.cubicTo(8, 18, 13, 26, 15.5, 26);
    loops.moveTo(6.5, 23.5);
    loops.lineTo(14.5, 23.5);
    p.drawPath(loops);
}

void drawPicture(QPainter& p) {
    const QRectF frame(3, 6, 26, 21);
    fillOutlined(p, rounded(frame, 1.5), kSky, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(22, 12), 3, 3);
    fillOutlined(p, polygon({{4.5, 25.5}, {12, 14}, {18, 21}, {21, 18}, {27.5, 25.5}}), kGreen,
                 kGreenDark, 1.2);
}

void drawAudio(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(10, 24.5), 4.2, 3.3);
    p.drawEllipse(QPointF(23, 21.5), 4.2, 3.3);
    line(p, {13.8, 24}, {13.8, 7}, kBlue, 2.2);
    line(p, {26.8, 21}, {26.8, 4}, kBlue, 2.2);
    fillOutlined(p, polygon({{13.8, 7}, {26.8, 4}, {26.8, 8.5}, {13.8, 11.5}}), kBlue, kBlue, 1.0);
}

void drawVideo(QPainter& p) {
    const QRectF strip(3, 5, 26, 22);
    fillOutlined(p, rounded(strip, 1.5), QColor(0x3E, 0x46, 0x50), QColor(0x26, 0x2B, 0x31));
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // Gives five holes in the upper and five in the lower edge, at x 5.5, 10.5, 15.5, 20.5 and
    // 25.5. The last ends at 28, one unit before the strip's edge.
    for (double x = 5.5; x < 28; x += 5) {
        p.drawRect(QRectF(x, 6.5, 2.5, 2.5));
        p.drawRect(QRectF(x, 23, 2.5, 2.5));
    }
    p.setBrush(kSky);
    p.drawRect(QRectF(5.5, 11, 21, 10));
    p.setBrush(kWhite);
    p.drawPath(polygon({{13.5, 12.5}, {20, 16}, {13.5, 19.5}}));
}

void drawArchive(QPainter& p) {
    fillOutlined(p, rounded(QRectF(5, 4, 22, 25), 1.5), kFolder, kFolderDark);
    fillOutlined(p, rounded(QRectF(5, 4, 22, 6), 1.5), kYellow, kFolderDark, 1.2);
    // The zip's teeth alternate: left ones at y 11, 14, 17, 20 and 23, right ones 1.5 lower. The
    // slider is drawn afterwards and hides where the row ends.
    for (double y = 11; y < 24; y += 3) {
        line(p, {14, y}, {16, y}, kGrey, 1.6);
        line(p, {16, y + 1.5}, {18, y + 1.5}, kGrey, 1.6);
    }
    fillOutlined(p, rounded(QRectF(13.5, 23, 5, 4), 1), kGrey, kGrey, 1.0);
}

void drawMailFile(QPainter& p) {
    envelope(p, QRectF(3, 7, 26, 19));
}

// The Start button: a play sign on a disc; Stop: a square on a disc. Hot pictures are brighter,
// the disabled one grey.
void startSign(QPainter& p, const QColor& fill, const QColor& edge) {
    disc(p, fill, edge);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // The triangle spans x 12.5 to 23.5, so its box is right of the disc's middle, but its centre
    // of gravity is at about 16.2. Centring the box instead would make the sign look shifted to
    // the left.
    p.drawPath(polygon({{12.5, 9}, {23.5, 16}, {12.5, 23}}));
}

void stopSign(QPainter& p, const QColor& fill, const QColor& edge) {
    disc(p, fill, edge);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(10.5, 10.5, 11, 11), 1.5, 1.5);
}

void drawStartButton(QPainter& p) {
    startSign(p, kGreen, kGreenDark);
}
void drawStartButtonHot(QPainter& p) {
    // lighter(125) raises the fill's brightness by a quarter; the edge keeps the normal colour, so
    // the button's outline does not change when the picture is swapped.
    startSign(p, kGreen.lighter(125), kGreenDark);
}
void drawStartButtonDisabled(QPainter& p) {
    startSign(p, QColor(0xB4, 0xB9, 0xBF), QColor(0x8A, 0x90, 0x97));
}
void drawStopButton(QPainter& p) {
    stopSign(p, kRed, kRedDark);
}
void drawStopButtonHot(QPainter& p) {
    stopSign(p, kRed.lighter(125), kRedDark);
}

// The folder tree's icons.

// A plain folder: the back with its tab, then the front.
void folderShape(QPainter& p, const QColor& fill, const QColor& edge) {
    // The back, with its tab, is a slightly darker shade of the same fill, so a caller picks one
    // colour and the two parts still stand apart. The front starts at y 13 and covers the rest of
    // the back.
    fillOutlined(p, polygon({{2, 7}, {11, 7}, {13.5, 10}, {29, 10}, {29, 27}, {2, 27}}),
                 fill.darker(112), edge);
    fillOutlined(p, polygon({{2, 13}, {29, 13}, {29, 27}, {2, 27}}), fill, edge);
}

void drawFolder(QPainter& p) {
    folderShape(p, kFolder, kFolderDark);
}

// An open tray with an arrow above it, pointing into it (`down`) or out of it.
void tray(QPainter& p, bool down) {
    fillOutlined(
        p, polygon({{2, 18}, {9, 18}, {11, 22}, {21, 22}, {23, 18}, {30, 18}, {30, 29}, {2, 29}}),
        kSky, kBlueDark);
    // The same numbers serve both directions. Downwards the shaft goes from y 2 to 12 with the
    // head from 10 to 17; upwards it goes from 17 to 7 with the head from 9 to 2. The shaft ends 5
    // units before the tip and the head is 7 long, so they overlap by 2.
    const double top = down ? 2 : 17;
    const double tip = down ? 17 : 2;
    line(p, {16, top}, {16, tip + (down ? -5 : 5)}, kBlue, 4.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    const double base = down ? tip - 7 : tip + 7;
    p.drawPolygon(QPolygonF({QPointF(16, tip), QPointF(9, base), QPointF(23, base)}));
}

void drawInboxFolder(QPainter& p) {
    tray(p, true);
}
void drawOutboxFolder(QPainter& p) {
    tray(p, false);
}

void drawSentItemsFolder(QPainter& p) {
    folderShape(p, kFolder, kFolderDark);
    rightArrow(p, 8, 30, 20, 6, kGreen, 4.5);
}

void drawDeletedItemsFolder(QPainter& p) {
    fillOutlined(p, rounded(QRectF(5, 5, 22, 4), 1), kInk, kGrey);
    fillOutlined(p, rounded(QRectF(12, 2, 8, 4), 1), kInk, kGrey, 1.2);
    fillOutlined(p, polygon({{6.5, 10}, {25.5, 10}, {23.5, 30}, {8.5, 30}}),
                 QColor(0xC9, 0xD1, 0xDA), kGrey);
    for (double x : {12.0, 16.0, 20.0})
        line(p, {x, 13}, {x, 27}, kGrey, 1.5);
}

void drawDraftsFolder(QPainter& p) {
    document(p, QRectF(3, 2, 20, 27));
    p.save();
    // The pencil is drawn upright around the origin with its point at (0, 12). Turning by 45
    // degrees, clockwise on a y-down surface, and moving to (22, 17) puts the point at about
    // (13.5, 25.5) on the sheet and the blunt end at the upper right.
    p.translate(22, 17);
    p.rotate(45);
    fillOutlined(p, rounded(QRectF(-3, -13, 6, 20), 1), kOrange, kOrangeDark, 1.2);
    fillOutlined(p, polygon({{-3, 7}, {3, 7}, {0, 12}}), QColor(0xF2, 0xD9, 0xB0), kOrangeDark, 1);
    p.restore();
}

void drawContactsFolder(QPainter& p) {
    fillOutlined(p, rounded(QRectF(2, 5, 28, 22), 2.5), kPaper, kBlueDark);
    fillOutlined(p, ellipse({10.5, 13}, 4, 4), kSky, kBlueDark, 1.2);
    fillOutlined(p, rounded(QRectF(4.5, 18, 12, 6), 3), kSky, kBlueDark, 1.2);
    for (double y : {11.0, 16.0, 21.0})
        line(p, {19, y}, {27, y}, kInk, 1.6);
}

void drawJournalFolder(QPainter& p) {
    fillOutlined(p, rounded(QRectF(3, 3, 20, 26), 1.5), kBlue, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlueDark);
    p.drawRect(QRectF(5.5, 3.5, 2.5, 25));
    fillOutlined(p, ellipse({22, 21}, 8, 8), kPaper, kGrey, 1.5);
    line(p, {22, 21}, {22, 16}, kGrey, 1.6);
    line(p, {22, 21}, {25.5, 21}, kGrey, 1.6);
}

void drawNotesFolder(QPainter& p) {
    fillOutlined(p, polygon({{4, 4}, {28, 4}, {28, 21}, {21, 28}, {4, 28}}), kYellow, kYellowDark);
    // The triangle fills the inner side of the cut-off corner between (28, 21) and (21, 28), so
    // the corner looks folded over. Both polygons have to keep these two points in common.
    fillOutlined(p, polygon({{28, 21}, {21, 21}, {21, 28}}), kYellowDark.lighter(150), kYellowDark,
                 1.2);
    for (double y : {10.0, 15.0})
        line(p, {8, y}, {24, y}, kYellowDark, 1.5);
}

// A green tick, as the tasks folder and the check box draw it.
void tick(QPainter& p, const QColor& colour, double width, QPointF a, QPointF b, QPointF c) {
    // The colour comes from the caller, as not all ticks are green: the partly checked box passes
    // a dark grey. Points a, b and c are the start, the low corner and the end of the tick.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width * gStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({a, b, c}));
}

// A clipboard with a tick.
void drawTasksFolder(QPainter& p) {
    fillOutlined(p, rounded(QRectF(4, 4, 24, 27), 2), QColor(0xC8, 0x9B, 0x6A), kOrangeDark);
    fillOutlined(p, rounded(QRectF(7, 8, 18, 20), 1), kPaper, kPaperEdge, 1.2);
    fillOutlined(p, rounded(QRectF(11, 2, 10, 5), 1.5), kGrey, kGrey.darker(130), 1);
    tick(p, kGreen, 4, {10, 18}, {14.5, 23}, {22.5, 12});
}

void drawRootFile(QPainter& p) {
    // The house is drawn whole, then the roof as a red band along its upper edges. The two share
    // the ridge at (16, 3) and the eaves at x 2 and 30, so a change to one outline must be made in
    // the other.
    fillOutlined(p, polygon({{16, 3}, {30, 15}, {26, 15}, {26, 29}, {6, 29}, {6, 15}, {2, 15}}),
                 QColor(0xF4, 0xE6, 0xC8), kOrangeDark);
    fillOutlined(p, polygon({{16, 3}, {30, 15}, {27, 15}, {16, 6}, {5, 15}, {2, 15}}), kRed,
                 kRedDark, 1.2);
    fillOutlined(p, rounded(QRectF(13, 19, 6, 10), 0.8), kOrangeDark, kOrangeDark.darker(130), 1);
}

// The check boxes: none, unchecked, checked and partly checked.
void checkBox(QPainter& p, const QColor& fill, const QColor& edge) {
    fillOutlined(p, rounded(QRectF(4, 4, 24, 24), 2), fill, edge, 1.6);
}
void drawUnchecked(QPainter& p) {
    checkBox(p, kPaper, kGrey);
}
void drawChecked(QPainter& p) {
    checkBox(p, kPaper, kGrey);
    tick(p, kGreen, 3.2, {9, 16}, {14, 21.5}, {23.5, 10});
}
void drawPartlyChecked(QPainter& p) {
    checkBox(p, QColor(0xC4, 0xC9, 0xCF), kGrey);
    // Uses the same points and width as the checked box, so the tick stays in place when the state
    // changes and only the colours differ.
    tick(p, QColor(0x3C, 0x44, 0x4C), 3.2, {9, 16}, {14, 21.5}, {23.5, 10});
}

// The item lists: a row's importance, kind and attachment, and the icon columns' headers.
void drawHighImportance(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    QPainterPath bar;
    bar.moveTo(12, 3);
    bar.lineTo(20, 3);
    bar.lineTo(18, 21);
    bar.lineTo(14, 21);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(16, 3.5), 4, 2);
    p.drawEllipse(QPointF(16, 26.5), 3.6, 3.6);
}

void drawLowImportance(QPainter& p) {
    line(p, {16, 3}, {16, 20}, kBlue, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(16, 30), QPointF(6, 17), QPointF(26, 17)}));
}

void drawUnreadMail(QPainter& p) {
    envelope(p, QRectF(2, 7, 28, 19), QColor(0xFF, 0xF1, 0xB8), kYellowDark);
}

void drawReadMail(QPainter& p) {
    // The flap stands open above the body and a letter shows inside.
    fillOutlined(p, polygon({{2, 14}, {16, 3}, {30, 14}}), QColor(0xE4, 0xE9, 0xEE), kPaperEdge);
    document(p, QRectF(7, 6, 18, 16), 2);
    // The body comes last and its upper edge is a V down to (16, 22), which hides the letter's
    // lower corners. At x 7 the body begins at about y 16.9 while the letter reaches down to 22,
    // so the letter seems to be tucked in.
    QPainterPath body;
    body.moveTo(2, 14);
    body.lineTo(16, 22);
    body.lineTo(30, 14);
    body.lineTo(30, 28);
    body.lineTo(2, 28);
    body.closeSubpath();
    fillOutlined(p, body, QColor(0xF3, 0xF5, 0xF8), kPaperEdge);
}

void drawTaskItem(QPainter& p) {
    fillOutlined(p, rounded(QRectF(5, 4, 22, 26), 2), kPaper, kPaperEdge);
    fillOutlined(p, rounded(QRectF(11, 2, 10, 5), 1.5), kGrey, kGrey.darker(140), 1.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGreen, 4 * gStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(9.5, 17), QPointF(14.5, 23), QPointF(23.5, 11)}));
}

void drawContactCard(QPainter& p) {
    fillOutlined(p, rounded(QRectF(2, 6, 28, 21), 2.5), QColor(0xE8, 0xF1, 0xFA), kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(11, 13.5), 3.8, 3.8);
    QPainterPath shoulders;
    shoulders.moveTo(4.5, 24);
    shoulders.cubicTo(4.5, 16.5, 17.5, 16.5, 17.5, 24);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    for (double y : {12.0, 17.0, 22.0})
        line(p, {20.5, y}, {26.5, y}, kInk, 1.8);
}

void drawStickyNote(QPainter& p) {
    fillOutlined(p, polygon({{3, 3}, {29, 3}, {29, 21}, {21, 29}, {3, 29}}), kYellow, kYellowDark);
    fillOutlined(p, polygon({{29, 21}, {21, 21}, {21, 29}}), kYellowDark.lighter(150), kYellowDark,
                 1.2);
    for (double y : {10.0, 15.5})
        line(p, {8, y}, {24, y}, kYellowDark, 1.8);
}

void drawJournalBook(QPainter& p) {
    fillOutlined(p, rounded(QRectF(5, 2, 22, 28), 2), kGreen, kGreenDark);
    line(p, {10, 2.8}, {10, 29.2}, kGreenDark, 1.6);
    fillOutlined(p, ellipse({18.5, 14}, 6, 6), kPaper, kGreenDark, 1.4);
    line(p, {18.5, 14}, {18.5, 10}, kGrey, 1.6);
    line(p, {18.5, 14}, {21.5, 15.5}, kGrey, 1.6);
}

// A paper clip standing upright; `width` its wire.
void paperClip(QPainter& p, const QColor& colour, double width) {
    // The wire is one open path: down, round the bottom, up, round the top and down again. It must
    // be stroked without a brush, because a fill would close the path and colour the loops.
    QPainterPath clip;
    clip.moveTo(20, 10);
    clip.lineTo(20, 23);
    clip.cubicTo(20, 30, 11, 30, 11, 23);
    clip.lineTo(11, 8);
    clip.cubicTo(11, 1.5, 24.5, 1.5, 24.5, 8);
    clip.lineTo(24.5, 22);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width * gStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(clip);
}

void drawPaperClip(QPainter& p) {
    paperClip(p, QColor(0x3E, 0x46, 0x50), 2.8);
}

// The headers are 12 pixels: bolder lines than the row images.
void drawHeaderPage(QPainter& p) {
    // At 12 pixels one unit is 0.375 pixels, so this edge comes out at 2.6 * 1.4 * 0.375, about
    // 1.4 pixels. The default width of 1.5 would give about 0.8.
    fillOutlined(p, polygon({{6, 2}, {19, 2}, {26, 9}, {26, 30}, {6, 30}}), kPaper, kGrey, 2.6);
    for (double y : {14.0, 19.5, 25.0})
        line(p, {10.5, y}, {21.5, y}, kGrey, 2.2);
}

void drawHeaderImportance(QPainter& p) {
    drawHighImportance(p);
}

void drawHeaderClip(QPainter& p) {
    paperClip(p, QColor(0x3E, 0x46, 0x50), 4);
}

void drawHeaderFlag(QPainter& p) {
    line(p, {7, 3}, {7, 30}, kGrey, 3);
    fillOutlined(p, polygon({{7, 4}, {28, 4}, {23, 11}, {28, 18}, {7, 18}}), kRed, kRedDark);
}

// The navigation pane's page buttons.
void drawPageEnvelope(QPainter& p) {
    envelope(p, QRectF(2, 7, 28, 19), QColor(0xE8, 0xF1, 0xFA), kBlueDark);
}

void drawPageTick(QPainter& p) {
    // The same tick is drawn twice, first dark and wide, then green and narrower. What remains
    // visible of the first is an outline of 1.25 units on either side, multiplied by gStroke.
    tick(p, kGreenDark, 6.5, {5, 16.5}, {13, 25}, {27.5, 7});
    tick(p, kGreen, 4, {5, 16.5}, {13, 25}, {27.5, 7});
}

// A grey line with a white one under it, across the middle; shown stretched to any width.
void drawSeparator(QPainter& p) {
    // The picture is rendered 8 pixels high, so 4 units are one pixel and the bands fill exactly
    // pixel rows 3 and 4. Edges that did not fall on multiples of 4 would be blurred by the
    // antialiasing.
    p.fillRect(QRectF(0, 12, 32, 4), QColor(0xA0, 0xA0, 0xA0));
    p.fillRect(QRectF(0, 16, 32, 4), kWhite);
}

// An orange globe with a download arrow on light orange.
void drawUpdateGlobe(QPainter& p) {
    // Rounded corners: the picture keeps its transparency at the edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 226, 166));
    p.drawPath(rounded(QRectF(0, 0, 32, 32), 2));
    const QPointF centre(15, 15);
    fillOutlined(p, ellipse(centre, 11, 11), kOrange, kOrangeDark);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOrangeDark, 0.8));
    // The narrow ellipse and three level lines form the globe's grid. The outer two lines lie 5.5
    // from the middle, where the circle is about 9.5 to either side, so ending them 9 from the
    // middle keeps them inside the globe.
    p.drawEllipse(centre, 5, 11);
    p.drawLine(QPointF(4, 15), QPointF(26, 15));
    p.drawLine(QPointF(6, 9.5), QPointF(24, 9.5));
    p.drawLine(QPointF(6, 20.5), QPointF(24, 20.5));
    // The shaft gets its edge from a wider dark line under a narrower green one; the head drawn
    // afterwards covers its lower end.
    line(p, {24, 14}, {24, 24}, kGreenDark, 4.5);
    line(p, {24, 14}, {24, 24}, kGreen, 2.8);
    p.setPen(QPen(kGreenDark, 0.8));
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(24, 30.5), QPointF(18.5, 23.5), QPointF(29.5, 23.5)}));
}

// Leaves its square transparent. It keeps a place in a strip, so that the images after it stay at
// their positions.
void blank(QPainter&) {}

// The cards of the contacts view, 255 x 171 pixels: a white card with a decorated strip at its
// left, where the texts beside it leave room.
void cardFrame(QPainter& p, double stripWidth, const QColor& strip, const QColor& edge) {
    // Card coordinates are pixels, not the 32-unit square. The half-pixel offset centres the
    // one-pixel outline on pixel rows and columns, which keeps it sharp under antialiasing.
    const QRectF card(0.5, 0.5, 254, 170);
    fillOutlined(p, rounded(card, 6), kWhite, QColor(0xB4, 0xC0, 0xCE), 1.0);
    QPainterPath band;
    // The band is made 6 units too wide and then cut straight at stripWidth, so its left corners
    // are rounded like the card's and its right edge is not. For a strip of 28 the band reaches
    // 34.5 and the cut covers 28 to 40.
    band.addRoundedRect(QRectF(0.5, 0.5, stripWidth + 6, 170), 6, 6);
    QPainterPath cut;
    cut.addRect(QRectF(stripWidth, 0, 12, 171));
    p.setPen(Qt::NoPen);
    p.setBrush(strip);
    p.drawPath(band.subtracted(cut));
    line(p, {stripWidth, 1}, {stripWidth, 170}, edge, 1.0);
}

void person(QPainter& p, QPointF head, double scale, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(head, 5.5 * scale, 5.5 * scale);
    QPainterPath body;
    const double top = head.y() + 7 * scale;
    body.moveTo(head.x() - 9 * scale, top + 12 * scale);
    // The control points lie at `top`, but the curve only comes within 3 * scale of it, so the
    // shoulders peak 10 * scale below the head's centre. For the front person, at y 42 with scale
    // 1.1, the head ends at about 48, the shoulders start at 53 and the body ends at about 63.
    body.cubicTo(head.x() - 9 * scale, top, head.x() + 9 * scale, top, head.x() + 9 * scale,
                 top + 12 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

// A contact: a narrow blue strip with a column of small rings.
void drawPersonCard(QPainter& p) {
    cardFrame(p, 28, QColor(0xD6, 0xE6, 0xF6), kBlue);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 1.2));
    // Draws eight rings, at y 18 to 144, centred in the strip of 28.
    for (double y = 18; y < 160; y += 18)
        p.drawEllipse(QPointF(14, y), 4, 4);
}

// A distribution list: a wider strip with a group of three people.
void drawListCard(QPainter& p) {
    cardFrame(p, 54, QColor(0xDD, 0xEE, 0xDD), kGreenDark);
    person(p, {17, 30}, 1.0, kGreen.lighter(130));
    person(p, {37, 30}, 1.0, kGreen.lighter(130));
    // The darker, larger person is drawn last because the figure overlaps the two behind it.
    person(p, {27, 42}, 1.1, kGreenDark);
    for (double y : {86.0, 98.0, 110.0})
        line(p, {12, y}, {42, y}, kGreenDark.lighter(160), 2.0);
}

// One PNG to produce. The id becomes the file's name and the label on the contact sheet, so a
// repeated id would overwrite the earlier file. An image's index in `images` is its place in the
// strip, which makes the order part of the result.
struct ImageFile {
    int id;
    int size;                  // of one square, in pixels
    std::vector<Draw> images;  // side by side; a blank square where the program uses none
    int width = 0;             // of one image that is wider than high; 0 for a square
    bool pixels = false;       // drawn in pixels over the whole image, not in a 32-unit square
    // The distance from one image to the next in the strip. render() lays the strip out with it
    // and contactSheets() cuts it apart with the same value, passed on through Written.
    int ImageWidth() const { return width > 0 ? width : size; }
};

// The table of what is drawn. Blanks hold unused places, so removing one or inserting a picture in
// the middle moves the images after it to other indexes.
std::vector<ImageFile> imageFiles() {
    // The large and small images of the main categories share their order.
    const std::vector<Draw> commands = {
        drawOpenMailbox, drawSave,          blank,       drawExit, drawReadingPane, drawLogReport,
        drawFind,        drawUpdate,        blank,       blank,    drawHelpTopics,  blank,
        drawSupport,     drawKnowledgebase, drawEnquiry, drawAbout};
    const std::vector<Draw> calendarModes = {drawGoTo, drawDay, drawWorkWeek, drawWeek, drawMonth};
    // Four blanks come first here and six in the small strip, so the same five pictures take
    // places 4 to 8 in one and 6 to 10 in the other. The strips are 9 * 32 = 288 and 11 * 16 = 176
    // pixels wide.
    std::vector<Draw> calendarLarge(4, blank);
    calendarLarge.insert(calendarLarge.end(), calendarModes.begin(), calendarModes.end());
    std::vector<Draw> calendarSmall(6, blank);
    calendarSmall.insert(calendarSmall.end(), calendarModes.begin(), calendarModes.end());
    const std::vector<Draw> fileTypes = {
        drawTextFile, drawWordDocument, drawSpreadsheet, drawPresentation, drawPdf,
        drawPicture,  drawAudio,        drawVideo,       drawArchive,      drawMailFile};
    const std::vector<Draw> listRows = {
        drawHighImportance, drawLowImportance, drawUnreadMail, drawReadMail,    drawCalendar,
        drawTaskItem,       drawContactCard,   drawStickyNote, drawJournalBook, drawPaperClip};
    const std::vector<Draw> listHeaders = {drawHeaderPage, drawHeaderImportance, drawHeaderClip,
                                           drawHeaderFlag};
    const std::vector<Draw> pages = {drawPageEnvelope, drawCalendar,   drawPageTick,
                                     drawContactCard,  drawStickyNote, drawJournalBook};
    // Seven blanks put the calendar at index 7, in a strip of 8 * 16 = 128 pixels.
    std::vector<Draw> panels(7, blank);
    panels.push_back(drawCalendar);
    // The fields are id, size, images, then optionally the width and the pixel flag. Strip 202 has
    // images 24 wide and 22 high, six of them, so it is 144 x 22 pixels. The two cards are 255 x
    // 171 and are drawn in pixels.
    return {
        {177, 32, commands},
        {180, 16, commands},
        {184, 32, calendarLarge},
        {188, 16, calendarSmall},
        {191, 32, {drawApplication}},
        {199, 16, panels},
        {225, 32, {drawQuestion}},
        {230, 32, {drawInformation}},
        {235, 32, {drawFailure}},
        {238, 32, {drawWarning}},
        {269, 16, {drawSave}},
        {301, 16, {drawStop}},
        {354, 16, {drawAttachment}},
        {358, 8, {drawSeparator}},
        {424, 128, {drawUpdateGlobe}},
        {20000, 32, {drawAdvanceScan}},
        {20001, 16, fileTypes},
        {280, 24, {drawStopButton}},
        {284, 24, {drawStartButtonDisabled}},
        {287, 24, {drawStartButtonHot}},
        {292, 24, {drawStartButton}},
        {296, 24, {drawStopButtonHot}},
        {305, 16, {drawCalendar}},
        {307, 16, {drawContactsFolder}},
        {313, 16, {drawDraftsFolder}},
        {315, 16, {drawInboxFolder}},
        {318, 16, {drawJournalFolder}},
        {320, 16, {drawNotesFolder}},
        {323, 16, {drawOutboxFolder}},
        {326, 16, {drawRootFile}},
        {330, 16, {drawSentItemsFolder}},
        {334, 16, {drawTasksFolder}},
        {340, 16, {drawDeletedItemsFolder}},
        {347, 16, {drawFolder}},
        {342, 16, {blank, drawUnchecked, drawChecked, drawPartlyChecked}},
        {247, 16, listRows},
        {244, 12, listHeaders},
        {202, 22, pages, 24},
        {253, 171, {drawListCard}, 255, true},
        {256, 171, {drawPersonCard}, 255, true},
    };
}

// Lays the images of one file side by side on a transparent strip. Each drawing function gets the
// painter already moved, scaled and clipped to its own place, so it needs to know nothing of the
// size or the index.
QImage render(const ImageFile& file) {
    const int width = file.ImageWidth();
    QImage image(width * static_cast<int>(file.images.size()), file.size,
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; without this the unpainted parts and the blank squares
    // would show leftover memory.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, since the helpers read this global when they build their pens. It
    // holds until the next file is rendered, so a drawing function called outside render() would
    // use the last file's value.
    gStroke = file.size < 32 ? 1.4 : 1.0;
    for (std::size_t i = 0; i < file.images.size(); ++i) {
        // Saves transform, clip, pen and brush. Without the matching restore the next image would
        // be moved and scaled on top of this one, and would start with its colours.
        p.save();
        if (file.pixels) {
            p.translate(static_cast<double>(i) * width, 0);
            p.setClipRect(QRectF(0, 0, width, file.size));
            file.images[i](p);
            p.restore();
            continue;
        }
        // A wider image holds its square picture in the middle.
        p.translate(static_cast<double>(i) * width + (width - file.size) / 2.0, 0);
        // Scaling after the move keeps the offset in pixels. In strip 202 image 2 starts at 2 * 24
        // + (24 - 22) / 2 = 49 pixels, and from there one unit is 22 / 32 of a pixel. In the
        // opposite order the offset would shrink too.
        p.scale(file.size / 32.0, file.size / 32.0);
        // Nothing of one image spills into its neighbour.
        p.setClipRect(QRectF(0, 0, 32, 32));
        file.images[i](p);
        p.restore();
    }
    return image;
}

// Each square of every image: magnified (32 pixels three times, 16 pixels four times), at its
// size on a light ground and at its size on a dark ground, under its number and place in the
// strip; eight squares a row, six rows a page.
struct Written {
    int id;
    QImage image;
    int width;  // of one image
};

// Works in two passes: the first cuts the strips into cells and gives them rows, which settles the
// number of pages, and the second paints the cells. An empty input gives no pages.
std::vector<QImage> contactSheets(const std::vector<Written>& images) {
    constexpr int kCellWidth = 150;
    constexpr int kCellHeight = 118;
    constexpr int kPerRow = 8;
    constexpr int kRowsPerPage = 6;
    struct Cell {
        int id;
        int index;
        QImage image;
        // Counted through all pages, not within one. With six rows a page, row 13 is on the page
        // with index 2, as its second row.
        int row;
        int column;
    };
    std::vector<Cell> cells;
    int row = 0;
    for (const auto& [id, image, width] : images) {
        // Relies on a strip being a whole number of images wide, as render() makes it, and on a
        // width above 0.
        const int count = image.width() / width;
        for (int i = 0; i < count; ++i)
            cells.push_back({id, i, image.copy(i * width, 0, width, image.height()),
                             row + i / kPerRow, i % kPerRow});
        // Rounded up, so that the next file starts on a row of its own: 16 images take two rows, 9
        // also take two and a single one takes one.
        row += (count + kPerRow - 1) / kPerRow;
    }
    std::vector<QImage> pages((row + kRowsPerPage - 1) / kRowsPerPage);
    for (QImage& page : pages) {
        page = QImage(kCellWidth * kPerRow, kCellHeight * kRowsPerPage, QImage::Format_ARGB32);
        page.fill(QColor(0xF4, 0xF4, 0xF4));
    }
    for (const Cell& cell : cells) {
        // The painter lives for one cell and is gone before the next opens, so two painters are
        // not active on the same page at once, which Qt does not allow.
        QPainter p(&pages[cell.row / kRowsPerPage]);
        p.setFont(QFont("DejaVu Sans", 8));
        const int x = cell.column * kCellWidth + 4;
        const int y = (cell.row % kRowsPerPage) * kCellHeight + 2;
        const int size = cell.image.height();
        // Both 32 pixels times 3 and 24 pixels times 4 give 96, which ends left of the column at x
        // + 102 where the images stand at their own size.
        const int factor = size >= 32 ? 3 : 4;
        const QRect zoomed(x, y + 16, cell.image.width() * factor, size * factor);
        p.setPen(Qt::black);
        p.drawText(QPoint(x, y + 11), QString("%1 [%2]").arg(cell.id).arg(cell.index));
        p.fillRect(zoomed, Qt::white);
        p.drawImage(zoomed, cell.image);
        p.drawImage(QPoint(x + 102, y + 16), cell.image);
        // The dark ground is 36 pixels square and starts 2 pixels left of and above the image, so
        // a 32-pixel image has an even margin around it.
        p.fillRect(QRect(x + 100, y + 56, 36, 36), QColor(0x2B, 0x2B, 0x2B));
        p.drawImage(QPoint(x + 102, y + 58), cell.image);
    }
    return pages;
}

}  // namespace

// Writes the PNGs first and the contact sheet only when a second argument names it. Returns 2 for
// a wrong number of arguments, 1 as soon as a file cannot be written, and 0 otherwise. After a
// failure the files written before it remain.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [CONTACT-SHEET.png]\n", argv[0]);
        return 2;
    }
    // Must come before the application object, which picks its platform plugin while it is
    // constructed. The offscreen one lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The folder has to exist already: it is not created here, and saving into a missing one fails
    // at the first image.
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    std::vector<Written> written;
    for (const ImageFile& file : imageFiles()) {
        const QImage image = render(file);
        const QString name = folder.filePath(QString::number(file.id) + ".png");
        if (!image.save(name, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        // Keeps the finished image and its single-image width, so the contact sheet shows exactly
        // what was saved, without drawing it again.
        written.push_back({file.id, image, file.ImageWidth()});
    }
    if (argc == 3) {
        // One file a page: NAME.png becomes NAME-1.png, NAME-2.png...
        QString base = QString::fromLocal8Bit(argv[2]);
        // The comparison is case-sensitive: "sheet.png" gives "sheet-1.png", while "sheet.PNG"
        // keeps its ending and gives "sheet.PNG-1.png".
        if (base.endsWith(".png"))
            base.chop(4);
        const auto pages = contactSheets(written);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const QString name = QString("%1-%2.png").arg(base).arg(i + 1);
            if (!pages[i].save(name, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}
