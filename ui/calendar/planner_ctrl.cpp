/*
 * Draws the appointments of a model as a time grid, a week or a month, and finds what lies under a
 * point. Changes to the model, the look, the size or the scroll position only mark the layout
 * stale; EnsureLayout rebuilds the boxes, cells and marks when painting or hit testing next needs
 * them. Painting and HitTest share those rectangles, so what is seen is what is hit. The
 * rectangles are in viewport coordinates with the scroll offset already taken off, which is why
 * scrolling also needs a new layout.
 */
#include "ui/calendar/planner_ctrl.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "ui/calendar/locale_texts.h"

namespace velmarq::ui {
namespace {

constexpr int kHeaderHeight = 22;
// The narrowest the time ruler gets, and the room right of its times.
constexpr int kMinRulerWidth = 54;
constexpr int kRulerGap = 4;
// The height of one ruler row, whatever time it stands for: with 30 minutes a row, an hour takes
// 80 pixels.
constexpr int kRowHeight = 40;
// Lanes stack the boxes of the all-day row; kLineHeight below is for the lines in a week or month
// cell.
constexpr int kLaneHeight = 20;
constexpr int kLineHeight = 18;
constexpr int kCaptionHeight = 18;
constexpr int kStripWidth = 22;
// A month row never gets lower than this; the month view scrolls instead.
constexpr int kMinMonthRow = 72;
constexpr int kMinWeekBox = 60;
constexpr int kMarkSize = 12;
// A box of a few minutes still shows; longer ones keep to their times.
constexpr int kMinBoxHeight = 8;
constexpr int kBarWidth = 5;

const QColor kWorkHours(255, 241, 196);
const QColor kLines(214, 176, 92);
const QColor kHeaderFill(246, 200, 96);
const QColor kBoxFill(255, 255, 255);
const QColor kBoxBorder(120, 120, 120);
const QColor kDurationBar(128, 0, 128);
const QColor kSelectedFill(206, 222, 255);
const QColor kSelectedBorder(30, 60, 160);
const QColor kTodayFrame(200, 80, 0);

QString ShortTime(const QDateTime& time) {
    return ShortTimeText(time.time());
}

// The circling arrows in front of a recurring appointment's subject.
void PaintRecurrenceMark(QPainter& painter, const QRect& place) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(place).adjusted(2, 2, -2, -2);
    QPen pen(QColor(30, 90, 30), 1.6);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. The two arcs
    // run from 30 to 180 and from 210 to 360 degrees, which leaves two gaps of 30 degrees.
    painter.drawArc(ring, 30 * 16, 150 * 16);
    painter.drawArc(ring, 210 * 16, 150 * 16);
    painter.setBrush(QColor(30, 90, 30));
    painter.setPen(Qt::NoPen);
    const QPointF c = ring.center();
    const double r = ring.width() / 2;
    // Draws a triangle at an angle on the ring, pointing left for -1 and right for 1. The sine is
    // subtracted because y grows downwards: with a radius of 4, 30 degrees lies 3.46 right of the
    // centre and 2 above it.
    const auto head = [&](double degrees, double direction) {
        const double a = degrees * M_PI / 180;
        const QPointF tip(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        const QPointF side(direction * 3.2, 0);
        QPolygonF arrow{tip + QPointF(0, -3), tip + QPointF(0, 3), tip + side};
        painter.drawPolygon(arrow);
    };
    head(30, -1);
    head(210, 1);
    painter.restore();
}

}  // namespace

CPlannerCtrl::CPlannerCtrl(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(false);
    // paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_model.SetFirstDayOfWeek(FirstDayOfWeek(-1));
}

void CPlannerCtrl::RemoveAll() {
    // Points at an appointment of the model, so it is cleared before the model drops them.
    m_selected = nullptr;
    m_model.RemoveAll();
    Changed(false);
}

void CPlannerCtrl::SetType(int type) {
    Changed(m_model.SetType(type));
}

void CPlannerCtrl::GoTo(QDate date) {
    m_model.GoTo(date);
    Changed(false);
}

void CPlannerCtrl::ShowInterval(QDate first, QDate last) {
    Changed(m_model.ShowInterval(first, last));
}

void CPlannerCtrl::SetFirstDayOfWeek(Qt::DayOfWeek day) {
    m_model.SetFirstDayOfWeek(day);
    Changed(false);
}

void CPlannerCtrl::SetLook(const PlannerLook& look) {
    m_look = look;
    // The first hour is clamped before the last, whose lower bound it is: 9 to 5 becomes 9 to 9,
    // one hour shown. At least one minute a row keeps the divisions by rowMinutes off zero and the
    // ruler's loop moving.
    m_look.firstHour = std::clamp(m_look.firstHour, 0, 23);
    m_look.lastHour = std::clamp(m_look.lastHour, m_look.firstHour, 23);
    m_look.rowMinutes = std::clamp(m_look.rowMinutes, 1, 60);
    Changed(false);
}

// A plain flag, not a counter: with nested pairs, the first SetRedraw(true) turns drawing on
// again.
void CPlannerCtrl::SetRedraw(bool on) {
    m_redraw = on;
    if (on)
        Relayout();
}

// Rebuilds nothing itself, so many changes in a row cost one layout. The stale mark is set even
// while redraw is off, since HitTest may need the layout then.
void CPlannerCtrl::Relayout() {
    m_stale = true;
    if (m_redraw)
        viewport()->update();
}

void CPlannerCtrl::Changed(bool typeChanged) {
    Relayout();
    // The parameter hides the signal of the same name, hence "this->". The layout is already
    // marked stale, so a slot that asks for a hit gets the new one.
    if (typeChanged)
        emit this->typeChanged(m_model.type());
}

void CPlannerCtrl::ScrollHome() {
    verticalScrollBar()->setValue(0);
    // Called even though the bar reports its moves, because setting 0 on a bar already at 0
    // reports nothing.
    Relayout();
}

void CPlannerCtrl::ScrollToHour(int hour) {
    // The scroll range comes from the layout, and setValue cuts its argument to that range. With a
    // first hour of 7 and 30 minutes a row, hour 9 scrolls by 2 * 60 * 40 / 30 = 160 pixels; hours
    // before the first give 0.
    EnsureLayout();
    verticalScrollBar()->setValue(std::max(0, hour - m_look.firstHour) * 60 * kRowHeight /
                                  m_look.rowMinutes);
    Relayout();
}

// Right only once the time grid's layout has set m_allDayHeight; the other layouts leave that at
// 0.
int CPlannerCtrl::GridTop() const {
    return kHeaderHeight + m_allDayHeight;
}

// Turns a minute of the day into a viewport y, scroll included. With a first hour of 8 and 30
// minutes a row, 9:30 is 90 minutes down, so 120 pixels below the grid's top when unscrolled. It
// multiplies before it divides to keep the precision; minutes before the first hour land above the
// grid.
int CPlannerCtrl::MinuteY(int minute) const {
    const int fromTop = minute - m_look.firstHour * 60;
    return GridTop() - verticalScrollBar()->value() + fromTop * kRowHeight / m_look.rowMinutes;
}

void CPlannerCtrl::EnsureLayout() const {
    if (!m_stale)
        return;
    // The layout is a cache of what the model and the size give.
    auto* self = const_cast<CPlannerCtrl*>(this);
    self->m_boxes.clear();
    self->m_cells.clear();
    self->m_moreMarks.clear();
    self->m_captionStrips.clear();
    self->m_captionDays.clear();
    self->m_weekdayRow = QRect();
    self->m_allDayHeight = 0;
    switch (m_model.type()) {
        case kPlannerWeek:
            self->LayoutWeek();
            break;
        case kPlannerMonth:
            self->LayoutMonth();
            break;
        // The day and the work week are both time grids and differ only in their number of
        // columns.
        default:
            self->LayoutTimeGrid();
            break;
    }
    // Cleared last: setting the scroll range can move the scroll value, and scrollContentsBy then
    // marks the layout stale while it is being built.
    self->m_stale = false;
}

// The order matters: the all-day row's height fixes GridTop, GridTop fixes the scroll range, and
// only then can MinuteY place the boxes.
void CPlannerCtrl::LayoutTimeGrid() {
    const DaySpan days = m_model.days();
    const int columns = static_cast<int>(std::max<qint64>(1, days.count()));
    const QSize size = viewport()->size();
    const int ruler = RulerWidth();
    m_columnWidth = std::max(1, (size.width() - ruler) / columns);

    const auto allDay = m_model.AllDayAppointmentsIn(days);
    const std::vector<int> lanes = AllDayLanes(allDay, days);
    // Lanes count from 0, so lanes 0, 1, 0 need two of them and a row of 2 * 20 + 4 = 44 pixels.
    // One empty lane is kept when there is no all-day appointment.
    const int laneCount = lanes.empty() ? 1 : *std::max_element(lanes.begin(), lanes.end()) + 1;
    m_allDayHeight = laneCount * kLaneHeight + 4;

    // The last hour is shown in full: 8 to 17 is ten hours, which at 30 minutes a row makes 800
    // pixels.
    const int minutes = (m_look.lastHour - m_look.firstHour + 1) * 60;
    const int gridHeight = minutes * kRowHeight / m_look.rowMinutes;
    const int shown = std::max(0, size.height() - GridTop());
    // A smaller range can pull the scroll value back, so it is set before MinuteY reads that value
    // for the boxes below.
    verticalScrollBar()->setRange(0, std::max(0, gridHeight - shown));
    verticalScrollBar()->setPageStep(std::max(1, shown));
    verticalScrollBar()->setSingleStep(kRowHeight);

    for (std::size_t i = 0; i < allDay.size(); ++i) {
        const CAppointment* item = allDay[i];
        // Cut to the days shown: an appointment from Sunday to Tuesday in a span from Monday to
        // Friday covers columns 0 and 1.
        const qint64 first = days.first.daysTo(std::max(item->days.first, days.first));
        const qint64 last = days.first.daysTo(std::min(item->days.last, days.last));
        const QRect rect(ruler + static_cast<int>(first) * m_columnWidth + 2,
                         kHeaderHeight + 2 + lanes[i] * kLaneHeight,
                         static_cast<int>(last - first + 1) * m_columnWidth - 4, kLaneHeight - 2);
        m_boxes.push_back({rect, item, false});
    }
    for (int column = 0; column < columns; ++column) {
        const QDate day = days.first.addDays(column);
        // The cell takes the full height, header and all-day row included, so a point in either
        // still finds its day.
        m_cells.push_back({QRect(ruler + column * m_columnWidth, 0, m_columnWidth, size.height()),
                           day,
                           QRect(ruler + column * m_columnWidth, 0, m_columnWidth, kHeaderHeight)});
        const auto items = m_model.GridAppointmentsOn(day);
        for (const GridPlace& place : PlaceInGrid(items, m_look.rowMinutes)) {
            // Appointments that share a time stand side by side. In a column 208 pixels wide, two
            // of them get 100 each and start at 2 and 102; one pixel of each width stays free as a
            // gap.
            const int width = std::max(1, (m_columnWidth - 8) / place.columns);
            const int top = MinuteY(place.startMinute);
            const int bottom = MinuteY(place.endMinute);
            const QRect rect(ruler + column * m_columnWidth + 2 + place.column * width, top,
                             width - 1, std::max(kMinBoxHeight, bottom - top) - 1);
            m_boxes.push_back({rect, items[place.appointment], true});
        }
    }
}

// Lists a day's appointments in the order given. When they do not all fit, the last line is given
// up for the "+n" mark: six appointments with room for four show three and "+3". Without room for
// any line, the mark counts them all.
void CPlannerCtrl::ListInCell(const Cell& cell, const std::vector<const CAppointment*>& items) {
    const int top = cell.caption.bottom() + 2;
    const int room = std::max(0, (cell.rect.bottom() - top) / kLineHeight);
    std::vector<const CAppointment*> inDay;
    // The items may span a whole week, so each cell picks its own; an appointment of several days
    // is listed in each of them.
    for (const CAppointment* item : items) {
        if (item->days.contains(cell.day))
            inDay.push_back(item);
    }
    const int count = static_cast<int>(inDay.size());
    const int listed = count <= room ? count : std::max(0, room - 1);
    for (int i = 0; i < listed; ++i) {
        const QRect rect(cell.rect.left() + 2, top + i * kLineHeight, cell.rect.width() - 4,
                         kLineHeight - 1);
        m_boxes.push_back({rect, inDay[static_cast<std::size_t>(i)], false});
    }
    if (listed < count) {
        const QString mark = QStringLiteral("+%1").arg(count - listed);
        const int width = fontMetrics().horizontalAdvance(mark) + 8;
        m_moreMarks.push_back({QRect(cell.rect.right() - width - 1,
                                     cell.rect.bottom() - kLineHeight, width, kLineHeight - 1),
                               count - listed});
    }
}

void CPlannerCtrl::LayoutWeek() {
    // The week view does not scroll, so an offset left by another layout is dropped.
    verticalScrollBar()->setRange(0, 0);
    const DaySpan days = m_model.days();
    const QSize size = viewport()->size();
    const int half = size.width() / 2;
    const int rowHeight = std::max(kMinWeekBox, size.height() / 3);
    const auto items = m_model.AppointmentsIn(days);
    // Boxes go by position in the span: three down the left half, two on the right, and the last
    // two share the third right-hand box. In a viewport 300 pixels high the rows take 100, and the
    // last two boxes start at 200 and 250.
    for (int index = 0; index < 7; ++index) {
        QRect rect;
        if (index < 3) {
            rect = QRect(0, index * rowHeight, half, rowHeight);
        } else if (index < 5) {
            rect = QRect(half, (index - 3) * rowHeight, size.width() - half, rowHeight);
        } else {
            const int top = 2 * rowHeight + (index - 5) * (rowHeight / 2);
            rect = QRect(half, top, size.width() - half, rowHeight / 2);
        }
        const QDate day = days.first.addDays(index);
        const Cell cell{rect.adjusted(1, 1, -1, -1), day,
                        QRect(rect.left() + 1, rect.top() + 1, rect.width() - 2, kCaptionHeight)};
        m_cells.push_back(cell);
        ListInCell(cell, items);
    }
}

void CPlannerCtrl::LayoutMonth() {
    const DaySpan days = m_model.days();
    const QSize size = viewport()->size();
    const Qt::DayOfWeek firstDay = m_model.firstDayOfWeek();
    // Saturday and Sunday share one column when they follow each other in the week.
    const bool compress = m_look.compressWeekend && firstDay != Qt::Sunday;
    // Kept for PaintCells, which takes six columns as the sign that Saturday and Sunday share one.
    m_monthColumns = compress ? 6 : 7;
    const int weeks = static_cast<int>(std::max<qint64>(1, days.count() / 7));
    const int available = std::max(0, size.height() - kHeaderHeight);
    // The weeks fill the height unless that makes them too low: six weeks in 378 pixels would get
    // 63 each, so they get 72 and the view scrolls by up to 54.
    const int rowHeight = std::max(kMinMonthRow, weeks > 0 ? available / weeks : available);
    verticalScrollBar()->setRange(0, std::max(0, weeks * rowHeight - available));
    verticalScrollBar()->setPageStep(std::max(1, available));
    verticalScrollBar()->setSingleStep(rowHeight / 4 + 1);
    // Read after setRange, which may have moved it.
    const int scroll = verticalScrollBar()->value();
    const int columnWidth = std::max(1, (size.width() - kStripWidth) / m_monthColumns);
    m_columnWidth = columnWidth;
    m_weekdayRow = QRect(0, 0, size.width(), kHeaderHeight);

    // Only the weeks in view are laid out.
    const int firstWeek = std::clamp(scroll / rowHeight, 0, weeks - 1);
    // The clamp matters at the very end: with rows of 72, 378 pixels of room and a scroll of 54,
    // the division gives 6, while the last of six weeks is 5.
    const int lastWeek = std::clamp((scroll + available) / rowHeight, 0, weeks - 1);
    for (int week = firstWeek; week <= lastWeek; ++week) {
        const int top = kHeaderHeight + week * rowHeight - scroll;
        const QDate weekStart = days.first.addDays(7 * week);
        m_captionStrips.push_back(QRect(0, top, kStripWidth, rowHeight));
        m_captionDays.push_back(weekStart);
        const auto items = m_model.AppointmentsIn({weekStart, weekStart.addDays(6)});
        for (int index = 0; index < 7; ++index) {
            const QDate day = weekStart.addDays(index);
            int column = index;
            QRect rect;
            const bool weekend = day.dayOfWeek() >= Qt::Saturday;
            if (compress) {
                // Days after Saturday move one column left, which puts Sunday under Saturday. With
                // Monday first, Saturday is index 5 and Sunday's 6 becomes column 5; with
                // Wednesday first, Saturday is 3, Sunday shares column 3 and Monday takes 4.
                const int saturdayIndex = (Qt::Saturday - firstDay + 7) % 7;
                column = index > saturdayIndex ? index - 1 : index;
                rect = QRect(kStripWidth + column * columnWidth, top, columnWidth, rowHeight);
                if (weekend) {
                    const int halfHeight = rowHeight / 2;
                    // Saturday takes the upper half; Sunday the rest, with the odd pixel of an
                    // uneven height.
                    rect = day.dayOfWeek() == Qt::Saturday
                               ? QRect(rect.left(), top, columnWidth, halfHeight)
                               : QRect(rect.left(), top + halfHeight, columnWidth,
                                       rowHeight - halfHeight);
                }
            } else {
                rect = QRect(kStripWidth + column * columnWidth, top, columnWidth, rowHeight);
            }
            const Cell cell{rect.adjusted(0, 0, -1, -1), day,
                            QRect(rect.left(), rect.top(), rect.width() - 1, kLineHeight)};
            m_cells.push_back(cell);
            ListInCell(cell, items);
        }
    }
}

// Tests from the top of the picture down: the "+n" marks, the fixed weekday row, the week strips,
// the boxes, then the day cells. A point outside the viewport returns the hit as it was
// constructed.
CPlannerCtrl::Hit CPlannerCtrl::HitTest(QPoint point) const {
    EnsureLayout();
    Hit hit;
    if (!viewport()->rect().contains(point))
        return hit;
    hit.area = Area::Empty;
    for (const auto& [mark, count] : m_moreMarks) {
        if (mark.contains(point)) {
            hit.area = Area::MoreMark;
            return hit;
        }
    }
    if (m_weekdayRow.contains(point)) {
        hit.area = Area::WeekdayRow;
        return hit;
    }
    for (std::size_t i = 0; i < m_captionStrips.size(); ++i) {
        if (m_captionStrips[i].contains(point)) {
            hit.area = Area::CaptionStrip;
            hit.day = m_captionDays[i];
            return hit;
        }
    }
    const bool timeGrid = m_model.type() == kPlannerDay || m_model.type() == kPlannerWorkWeek;
    // Backwards, because boxes later in the list are painted over earlier ones of their kind.
    for (auto it = m_boxes.rbegin(); it != m_boxes.rend(); ++it) {
        // Grid boxes scrolled under the header and the all-day row are hidden there.
        if (it->grid && point.y() < GridTop())
            continue;
        if (it->rect.contains(point)) {
            hit.area = Area::Appointment;
            // The day is left unset here; only cells and week strips fill it in.
            hit.appointment = it->item;
            return hit;
        }
    }
    for (const Cell& cell : m_cells) {
        if (cell.rect.contains(point) || cell.caption.contains(point)) {
            hit.day = cell.day;
            // Below the header, the all-day row included, an unoccupied point stays Empty but
            // carries its day.
            if (timeGrid && point.y() < kHeaderHeight)
                hit.area = Area::DayHeader;
            return hit;
        }
    }
    // Reached for the time ruler and for the few pixels left over when the width is divided into
    // columns: Empty, without a day.
    return hit;
}

// Gives the first box when an appointment has several, as in a month over several days, and an
// empty rectangle when it has none, for example in a week scrolled out of view.
QRect CPlannerCtrl::BoxOf(const CAppointment* appointment) const {
    EnsureLayout();
    for (const Box& box : m_boxes) {
        if (box.item == appointment)
            return box.rect;
    }
    return {};
}

// Mode 0 turns the tips off. Otherwise the text is the subject, the location if there is one, and
// the start with the finish if that is valid, each on its own line.
QString CPlannerCtrl::ToolTipAt(QPoint point) const {
    if (m_look.toolTipMode == 0)
        return {};
    const Hit hit = HitTest(point);
    if (!hit.appointment)
        return {};
    const CAppointment& item = *hit.appointment;
    const QLocale locale = ShownLocale();
    QStringList lines{item.m_strSubject};
    if (!item.m_strLocation.isEmpty())
        lines << item.m_strLocation;
    QString when = locale.toString(item.m_start, QLocale::ShortFormat);
    if (item.m_finish.isValid())
        when += QStringLiteral(" - ") + locale.toString(item.m_finish, QLocale::ShortFormat);
    lines << when;
    return lines.join(QLatin1Char('\n'));
}

QString CPlannerCtrl::LineText(const CAppointment& item, bool endTimes) const {
    QString text = ShortTime(item.m_start);
    if (endTimes && item.m_finish.isValid())
        text += QLatin1Char(' ') + ShortTime(item.m_finish);
    return text + QLatin1Char(' ') + item.m_strSubject;
}

// Draws three kinds of box: a timed one in the grid and an all-day one, both framed with a bar at
// the left, and a plain line in a cell, framed only when selected.
void CPlannerCtrl::PaintBox(QPainter& painter, const Box& box) const {
    const CAppointment& item = *box.item;
    // Compared by address, so every box of an appointment shown on several days is highlighted
    // together.
    const bool selected = &item == m_selected;
    const bool listed = !box.grid && !item.allDay;  // a line of a week or month cell
    if (!listed) {
        painter.setPen(selected ? QPen(kSelectedBorder, 2) : QPen(kBoxBorder));
        painter.setBrush(selected ? kSelectedFill : kBoxFill);
        painter.drawRect(box.rect);
        painter.fillRect(
            QRect(box.rect.left() + 1, box.rect.top() + 1, kBarWidth, box.rect.height() - 1),
            kDurationBar);
    } else if (selected) {
        painter.setPen(QPen(kSelectedBorder));
        painter.setBrush(kSelectedFill);
        painter.drawRect(box.rect);
    }
    QRect text = box.rect.adjusted(listed ? 2 : kBarWidth + 4, 1, -2, -1);
    if (item.m_bRecurring) {
        PaintRecurrenceMark(painter, QRect(text.left(), text.top() + 1, kMarkSize, kMarkSize));
        text.setLeft(text.left() + kMarkSize + 2);
    }
    painter.setPen(Qt::black);
    QString when = ShortTime(item.m_start);
    if (item.m_finish.isValid())
        when += QStringLiteral(" - ") + ShortTime(item.m_finish);
    const QString place = item.m_strLocation.isEmpty()
                              ? QString()
                              : QStringLiteral(" (") + item.m_strLocation + QLatin1Char(')');
    // A tall box of the time grid takes subject, location and time on lines of their own; every
    // other box one line, cut with an ellipsis.
    if (box.grid && box.rect.height() >= 3 * kLineHeight) {
        // Three lines need 54 pixels. At 30 minutes a row, a box of 45 minutes is 59 high and gets
        // them; one of 30 minutes is 39 high and falls through to the single line.
        QString content = item.m_strSubject + QLatin1Char('\n');
        if (!item.m_strLocation.isEmpty())
            content += item.m_strLocation + QLatin1Char('\n');
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, content + when);
        return;
    }
    QString line;
    if (box.grid)
        line = when + QLatin1Char(' ') + item.m_strSubject + place;
    else if (item.allDay)
        line = item.m_strSubject + place;
    else
        line = LineText(
            item, m_model.type() == kPlannerWeek ? m_look.weekEndTimes : m_look.monthEndTimes);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     fontMetrics().elidedText(line, Qt::ElideRight, text.width()));
}

// Measured anew at each call; layout and painting both use it, so the columns and the ruler agree.
// Texts up to 46 pixels wide keep the minimum of 54.
int CPlannerCtrl::RulerWidth() const {
    // Wide enough for the widest hour the locale writes, "10:00 AM" and the like.
    int widest = 0;
    for (int hour = 0; hour < 24; ++hour)
        widest = std::max(widest, fontMetrics().horizontalAdvance(ShortTimeText(QTime(hour, 0))));
    return std::max(kMinRulerWidth, widest + 2 * kRulerGap);
}

void CPlannerCtrl::PaintTimeGrid(QPainter& painter) const {
    const QSize size = viewport()->size();
    const int ruler = RulerWidth();
    const int top = GridTop();
    const QLocale locale = ShownLocale();
    const CalendarDateForms forms = ShownDateForms();
    painter.save();
    // Rows and boxes scrolled upwards would otherwise be painted over the header and the all-day
    // row.
    painter.setClipRect(QRect(0, top, size.width(), size.height() - top));
    // The working times are hours with a fraction: 8.5 becomes minute 510.
    const int workStart = static_cast<int>(m_look.workStart * 60);
    const int workEnd = static_cast<int>(m_look.workEnd * 60);
    for (const Cell& cell : m_cells) {
        const bool weekday = cell.day.dayOfWeek() <= Qt::Friday;
        // Only Monday to Friday are shaded, and nothing is when the end does not come after the
        // start.
        if (weekday && workEnd > workStart) {
            painter.fillRect(QRect(cell.rect.left(), MinuteY(workStart), cell.rect.width(),
                                   MinuteY(workEnd) - MinuteY(workStart)),
                             kWorkHours);
        }
    }
    const int first = m_look.firstHour * 60;
    const int last = (m_look.lastHour + 1) * 60;
    for (int minute = first; minute < last; minute += m_look.rowMinutes) {
        const int y = MinuteY(minute);
        if (y > size.height())
            break;
        painter.setPen(minute % 60 == 0 ? kLines : kLines.lighter(112));
        painter.drawLine(ruler, y, size.width(), y);
        // Rows shorter than 15 minutes are labelled at full hours only.
        if (minute % 60 == 0 || m_look.rowMinutes >= 15) {
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, y, ruler - kRulerGap, kRowHeight),
                             Qt::AlignRight | Qt::AlignTop,
                             ShortTimeText(QTime(minute / 60, minute % 60)));
        }
    }
    painter.setPen(kLines);
    for (const Cell& cell : m_cells)
        painter.drawLine(cell.rect.left(), top, cell.rect.left(), size.height());
    for (const Box& box : m_boxes) {
        if (box.grid)
            PaintBox(painter, box);
    }
    painter.restore();

    // The header of dates, then the all-day row above the grid.
    painter.fillRect(QRect(0, 0, size.width(), kHeaderHeight), kHeaderFill);
    painter.setPen(kLines);
    painter.drawLine(0, top - 1, size.width(), top - 1);
    painter.drawLine(0, kHeaderHeight - 1, size.width(), kHeaderHeight - 1);
    const QDate today = QDate::currentDate();
    for (const Cell& cell : m_cells) {
        painter.setPen(kLines);
        painter.drawLine(cell.rect.left(), 0, cell.rect.left(), top);
        painter.setPen(Qt::black);
        // Up to three columns have the long date; more get the short form.
        const QString format = m_cells.size() > 3 ? forms.weekdayDayMonth : forms.longDate;
        painter.drawText(cell.caption.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                         locale.toString(cell.day, format));
        if (cell.day == today) {
            painter.setPen(QPen(kTodayFrame, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell.caption.adjusted(1, 1, -1, -1));
        }
    }
    // Drawn after the clip is lifted, since the all-day boxes lie above the grid's top and would
    // be cut away.
    for (const Box& box : m_boxes) {
        if (!box.grid)
            PaintBox(painter, box);
    }
}

// Paints the week and the month, which both consist of day cells with listed lines; the month adds
// the weekday row, the strips and a clip.
void CPlannerCtrl::PaintCells(QPainter& painter) const {
    const QLocale locale = ShownLocale();
    const CalendarDateForms forms = ShownDateForms();
    const QDate today = QDate::currentDate();
    const bool month = m_model.type() == kPlannerMonth;
    if (month) {
        painter.fillRect(m_weekdayRow, kHeaderFill);
        painter.setPen(Qt::black);
        const Qt::DayOfWeek firstDay = m_model.firstDayOfWeek();
        int column = 0;
        for (int index = 0; index < 7; ++index) {
            // Qt counts days from 1, Monday, to 7, so the sum is taken from 0 and shifted back:
            // with Wednesday (3) first, index 5 gives (2 + 5) % 7 + 1 = 1, Monday.
            const int dayOfWeek = (firstDay - 1 + index) % 7 + 1;
            // Sunday has no column of its own here; Saturday's heading names both days.
            if (m_monthColumns == 6 && dayOfWeek == Qt::Sunday)
                continue;
            QString name = locale.dayName(dayOfWeek, QLocale::LongFormat);
            if (m_monthColumns == 6 && dayOfWeek == Qt::Saturday)
                name = locale.dayName(Qt::Saturday, QLocale::ShortFormat) + QLatin1Char('/') +
                       locale.dayName(Qt::Sunday, QLocale::ShortFormat);
            painter.drawText(
                QRect(kStripWidth + column * m_columnWidth, 0, m_columnWidth, kHeaderHeight),
                Qt::AlignCenter, name);
            ++column;
        }
        // Keeps scrolled weeks off the weekday row. The restore at the end of the method, under
        // the same condition, belongs to this save.
        painter.save();
        painter.setClipRect(QRect(0, kHeaderHeight, width(), viewport()->height()));
    }
    for (std::size_t i = 0; i < m_captionStrips.size(); ++i) {
        const QRect& strip = m_captionStrips[i];
        painter.fillRect(strip.adjusted(0, 0, -1, -1), kHeaderFill);
        painter.save();
        painter.setPen(Qt::black);
        // With the origin at the strip's lower left corner and a quarter turn back, text runs
        // upwards. The rectangle below therefore swaps the strip's height and width.
        painter.translate(strip.left(), strip.bottom());
        painter.rotate(-90);
        const QDate first = m_captionDays[i];
        painter.drawText(QRect(0, 0, strip.height(), strip.width()), Qt::AlignCenter,
                         locale.toString(first, forms.shortDayMonth) + QStringLiteral(" - ") +
                             locale.toString(first.addDays(6), forms.shortDayMonth));
        painter.restore();
    }
    for (const Cell& cell : m_cells) {
        painter.setPen(kLines);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.rect);
        painter.fillRect(cell.caption.adjusted(1, 1, 0, 0),
                         month ? kBackground.darker(104) : kHeaderFill);
        painter.setPen(Qt::black);
        // In the month view only the first of a month names its month; the other days show the
        // bare number.
        const QString caption =
            month ? (cell.day.day() == 1 ? locale.toString(cell.day, forms.dayMonth)
                                         : QString::number(cell.day.day()))
                  : locale.toString(cell.day, forms.longDayMonth);
        painter.drawText(cell.caption.adjusted(2, 0, -3, 0),
                         (month ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, caption);
        if (cell.day == today) {
            painter.setPen(QPen(kTodayFrame, 2));
            painter.drawRect(cell.rect.adjusted(1, 1, -1, -1));
        }
    }
    for (const Box& box : m_boxes)
        PaintBox(painter, box);
    painter.setPen(Qt::black);
    // Painted after the boxes, so a mark stays on top, as HitTest expects.
    for (const auto& [mark, count] : m_moreMarks) {
        painter.fillRect(mark, kHeaderFill);
        painter.drawText(mark, Qt::AlignCenter, QStringLiteral("+%1").arg(count));
    }
    if (month)
        painter.restore();
}

void CPlannerCtrl::paintEvent(QPaintEvent*) {
    if (!m_redraw)
        return;
    // Brings the rectangles up to date before anything is drawn from them.
    EnsureLayout();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kBackground);
    if (m_model.type() == kPlannerDay || m_model.type() == kPlannerWorkWeek)
        PaintTimeGrid(painter);
    else
        PaintCells(painter);
}

void CPlannerCtrl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Only the mark is needed, as Qt repaints a resized viewport.
    m_stale = true;
}

// Replaces the base class's handling: the header must stay still while the grid moves, so
// everything is laid out again for the new offset instead of shifting pixels.
void CPlannerCtrl::scrollContentsBy(int, int) {
    Relayout();
}

void CPlannerCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press beside every appointment gives null and so clears the selection. No box changes
        // its place by this, so a repaint is enough.
        m_selected = HitTest(event->position().toPoint()).appointment;
        viewport()->update();
    }
    event->accept();
}

void CPlannerCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Sent for any point, with or without an appointment there; the receiver calls HitTest itself.
    if (event->button() == Qt::LeftButton)
        emit appointmentDoubleClicked(event->position().toPoint());
    event->accept();
}

void CPlannerCtrl::keyPressEvent(QKeyEvent* event) {
    // Reading only: the keys scroll; none changes an appointment.
    switch (event->key()) {
        case Qt::Key_Home:
            ScrollHome();
            break;
        case Qt::Key_Up:
            // The bar's own actions stay within its range and reach scrollContentsBy when the
            // value changes. In the week view the range is 0, so these keys move nothing.
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Qt::Key_Down:
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Qt::Key_PageUp:
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        default:
            break;
    }
    // Accepted for unused keys too, so none is passed on to the parent widget.
    event->accept();
}

bool CPlannerCtrl::viewportEvent(QEvent* event) {
    // The event is meant for the viewport, so its position can go to HitTest as it is. An empty
    // text hides a tip still open from another place.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace velmarq::ui
