/*
 * Shows as many month grids as fit in the widget and lets the user pick a run of days by mouse or
 * keyboard. The layout is not stored: each paint or hit test works it out from the current size,
 * m_firstMonth and m_firstDay, so drawing and clicking agree. Mouse and key handlers turn input
 * into a day and pass it to Select, which holds the selection as an anchor and a moving end and
 * signals changes. Scrolling goes through ShowMonth, which keeps m_firstMonth on the first of a
 * month and leaves the selection alone.
 */
#include "ui/calendar/calendar_bar.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/calendar/locale_texts.h"

namespace velmarq::ui {
namespace {

constexpr int kCellWidth = 26;
constexpr int kCellHeight = 18;
constexpr int kCaptionHeight = 22;
constexpr int kMargin = 6;
// Seven columns and a margin on both sides: 7 * 26 + 2 * 6 = 194 pixels.
constexpr int kMonthWidth = 7 * kCellWidth + 2 * kMargin;
// The seven rows are one line of weekday names and six weeks. Six are enough, since at most 6
// leading days and 31 days of the month fill 37 of the 42 cells.
constexpr int kMonthHeight = kCaptionHeight + kCellHeight * 7 + kMargin;

const QColor kCaptionFill(246, 200, 96);
const QColor kTodayFrame(200, 80, 0);

QDate FirstOfMonth(QDate day) {
    return QDate(day.year(), day.month(), 1);
}

}  // namespace

CCalendarBar::CCalendarBar(QWidget* parent)
    : QWidget(parent), m_firstMonth(FirstOfMonth(QDate::currentDate())) {
    // Takes focus by click as well as by Tab, so the arrow keys work right after a day is clicked.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kMonthWidth, kMonthHeight);
    // Qt no longer clears the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Counts whole months only, and at least one even when the widget is smaller than a single month.
int CCalendarBar::MonthCount() const {
    return std::max(1, width() / kMonthWidth) * std::max(1, height() / kMonthHeight);
}

// Months run left to right, then down, with spare width split between both sides. At width 600
// three fit across and left is (600 - 582) / 2 = 9, so index 4 starts at x = 203, y = 154.
QRect CCalendarBar::MonthRect(int index) const {
    const int across = std::max(1, width() / kMonthWidth);
    const int left = (width() - across * kMonthWidth) / 2;
    return QRect(left + (index % across) * kMonthWidth, (index / across) * kMonthHeight,
                 kMonthWidth, kMonthHeight);
}

// Gives the date in the top left cell, on or up to six days before the first of the month; the
// argument must be a first of a month. Adding 7 keeps the remainder from going negative: a month
// starting on Saturday (6) in weeks from Sunday (7) goes back (6 - 7 + 7) % 7 = 6 days.
QDate CCalendarBar::GridStart(QDate month) const {
    return month.addDays(-((month.dayOfWeek() - m_firstDay + 7) % 7));
}

QRect CCalendarBar::PreviousArrow() const {
    const QRect month = MonthRect(0);
    return QRect(month.left() + 2, month.top() + 2, kCaptionHeight - 4, kCaptionHeight - 4);
}

// Sits in the last month of the top row, not the last month shown, so it stays level with the
// other arrow.
QRect CCalendarBar::NextArrow() const {
    const QRect month = MonthRect(std::max(0, std::max(1, width() / kMonthWidth) - 1));
    return QRect(month.right() - kCaptionHeight + 2, month.top() + 2, kCaptionHeight - 4,
                 kCaptionHeight - 4);
}

// Returns an empty rectangle for a day in no shown month. The day's distance from GridStart gives
// its cell: offset 19 is column 5, week 2, one row lower on screen because of the weekday names.
QRect CCalendarBar::DayRect(QDate day) const {
    for (int index = 0; index < MonthCount(); ++index) {
        const QDate month = m_firstMonth.addMonths(index);
        if (day.year() != month.year() || day.month() != month.month())
            continue;
        const qint64 offset = GridStart(month).daysTo(day);
        const QRect area = MonthRect(index);
        return QRect(area.left() + kMargin + static_cast<int>(offset % 7) * kCellWidth,
                     area.top() + kCaptionHeight + kCellHeight * (1 + static_cast<int>(offset / 7)),
                     kCellWidth, kCellHeight);
    }
    return {};
}

// Inverse of DayRect. Captions, weekday names, margins and the blank cells of neighbouring months
// give no day.
std::optional<QDate> CCalendarBar::DayAt(QPoint point) const {
    for (int index = 0; index < MonthCount(); ++index) {
        const QRect area = MonthRect(index);
        if (!area.contains(point))
            continue;
        const int column = (point.x() - area.left() - kMargin) / kCellWidth;
        const int row = (point.y() - area.top() - kCaptionHeight) / kCellHeight - 1;
        // Integer division rounds toward zero, so a point in the left margin would come out as
        // column 0; hence the separate test on x.
        if (point.x() < area.left() + kMargin || column > 6 || row < 0 || row > 5 ||
            point.y() < area.top() + kCaptionHeight)
            return std::nullopt;
        const QDate month = m_firstMonth.addMonths(index);
        const QDate day = GridStart(month).addDays(row * 7 + column);
        if (day.month() != month.month())
            return std::nullopt;
        return day;
    }
    return std::nullopt;
}

// Days come in ascending order with both ends included, even when the anchor is the later one:
// anchor 10 and end 7 give 7, 8, 9, 10.
std::vector<QDate> CCalendarBar::SelectedDays() const {
    std::vector<QDate> days;
    if (!m_anchor || !m_end)
        return days;
    const QDate first = std::min(*m_anchor, *m_end);
    const QDate last = std::max(*m_anchor, *m_end);
    for (QDate day = first; day <= last; day = day.addDays(1))
        days.push_back(day);
    return days;
}

void CCalendarBar::Select(QDate anchor, QDate end) {
    // Dragging within one cell calls this repeatedly with the same days; returning here avoids
    // needless repaints and signals.
    if (m_anchor == anchor && m_end == end)
        return;
    m_anchor = anchor;
    m_end = end;
    update();
    emit selectionChanged();
}

void CCalendarBar::SelectRange(QDate first, QDate last) {
    if (!first.isValid() || !last.isValid())
        return;
    Select(first, last);
}

void CCalendarBar::ClearSelection() {
    // Anchor and end are set and reset together, so testing one is enough.
    if (!m_anchor)
        return;
    m_anchor.reset();
    m_end.reset();
    update();
    emit selectionChanged();
}

void CCalendarBar::SetMarkedDays(std::set<QDate> days) {
    m_marked = std::move(days);
    update();
}

void CCalendarBar::SetFirstDayOfWeek(Qt::DayOfWeek day) {
    m_firstDay = day;
    update();
}

void CCalendarBar::SetCaptionStyle(int style) {
    m_captionStyle = style;
    update();
}

void CCalendarBar::ShowMonth(QDate month) {
    if (!month.isValid())
        return;
    m_firstMonth = FirstOfMonth(month);
    update();
}

// Leaves the view alone if the day's month is already shown; otherwise that month becomes the
// first. With three months from March, a day in May changes nothing and one in June scrolls.
void CCalendarBar::EnsureShown(QDate day) {
    if (!day.isValid())
        return;
    const QDate first = FirstOfMonth(day);
    if (first >= m_firstMonth && first < m_firstMonth.addMonths(MonthCount()))
        return;
    ShowMonth(first);
}

void CCalendarBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QLocale locale = ShownLocale();
    // The days are written in the look's text colour on its base; the caption keeps its fill.
    const QColor text = palette().color(QPalette::Text);
    const QColor selectedFill = palette().color(QPalette::Highlight);
    const QColor selectedText = palette().color(QPalette::HighlightedText);
    const QDate today = QDate::currentDate();
    const std::vector<QDate> selected = SelectedDays();
    // Invalid dates stand for no selection; the isValid test in the day loop relies on this.
    const QDate first = selected.empty() ? QDate() : selected.front();
    const QDate last = selected.empty() ? QDate() : selected.back();
    QFont bold = font();
    bold.setBold(true);
    for (int index = 0; index < MonthCount(); ++index) {
        const QDate month = m_firstMonth.addMonths(index);
        const QRect area = MonthRect(index);
        const QRect caption(area.left() + 1, area.top() + 1, area.width() - 2, kCaptionHeight - 2);
        if (m_captionStyle != 0) {
            QLinearGradient gradient(caption.topLeft(), caption.bottomLeft());
            gradient.setColorAt(0, kCaptionFill.lighter(130));
            gradient.setColorAt(1, kCaptionFill.darker(110));
            painter.fillRect(caption, gradient);
        } else {
            painter.fillRect(caption, kCaptionFill);
        }
        painter.setPen(Qt::black);
        painter.setFont(bold);
        painter.drawText(caption, Qt::AlignCenter,
                         locale.toString(month, QStringLiteral("MMMM yyyy")));
        painter.setFont(font());
        if (index == 0)
            painter.drawText(PreviousArrow(), Qt::AlignCenter, QStringLiteral("\u25C0"));
        if (index == std::max(1, width() / kMonthWidth) - 1)
            painter.drawText(NextArrow(), Qt::AlignCenter, QStringLiteral("\u25B6"));
        painter.setPen(text);
        for (int column = 0; column < 7; ++column) {
            // Maps a column to Qt's numbering, Monday 1 to Sunday 7. For weeks from Sunday, column
            // 0 gives 6 % 7 + 1 = 7 and column 1 gives 7 % 7 + 1 = 1.
            const int dayOfWeek = (m_firstDay - 1 + column) % 7 + 1;
            painter.drawText(QRect(area.left() + kMargin + column * kCellWidth,
                                   area.top() + kCaptionHeight, kCellWidth, kCellHeight),
                             Qt::AlignCenter, locale.dayName(dayOfWeek, QLocale::NarrowFormat));
        }
        painter.drawLine(area.left() + kMargin, area.top() + kCaptionHeight + kCellHeight - 1,
                         area.left() + kMargin + 7 * kCellWidth,
                         area.top() + kCaptionHeight + kCellHeight - 1);
        for (QDate day = month; day.month() == month.month(); day = day.addDays(1)) {
            const QRect cell = DayRect(day);
            const bool isSelected = first.isValid() && day >= first && day <= last;
            if (isSelected)
                painter.fillRect(cell, selectedFill);
            painter.setFont(m_marked.count(day) ? bold : font());
            painter.setPen(isSelected ? selectedText : text);
            painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
            if (day == today) {
                painter.setPen(QPen(kTodayFrame, 1));
                painter.setBrush(Qt::NoBrush);
                // A one pixel pen draws the right and bottom edges just outside the rectangle, so
                // it is shrunk by one to keep the frame inside the cell.
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
        painter.setFont(font());
    }
}

void CCalendarBar::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (PreviousArrow().contains(point)) {
        ShowMonth(m_firstMonth.addMonths(-1));
        return;
    }
    if (NextArrow().contains(point)) {
        ShowMonth(m_firstMonth.addMonths(1));
        return;
    }
    const auto day = DayAt(point);
    if (!day)
        return;
    // Shift keeps the anchor and moves only the end; a plain click starts a new one-day selection.
    if ((event->modifiers() & Qt::ShiftModifier) && m_anchor)
        Select(*m_anchor, *day);
    else
        Select(*day, *day);
}

void CCalendarBar::mouseMoveEvent(QMouseEvent* event) {
    // A move event reports held buttons through buttons(); its button() is always NoButton.
    if (!(event->buttons() & Qt::LeftButton) || !m_anchor)
        return;
    if (const auto day = DayAt(event->position().toPoint()))
        Select(*m_anchor, *day);
}

void CCalendarBar::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
            step = -7;
            break;
        case Qt::Key_Down:
            step = 7;
            break;
        default:
            // Other keys go to the base class, so that they can still reach the parent widget.
            QWidget::keyPressEvent(event);
            return;
    }
    // Steps start from the moving end, not the anchor. Without a selection they start from today,
    // so Right picks tomorrow, and with Shift today becomes the anchor.
    const QDate from = m_end.value_or(QDate::currentDate());
    const QDate to = from.addDays(step);
    if (event->modifiers() & Qt::ShiftModifier)
        Select(m_anchor.value_or(from), to);
    else
        Select(to, to);
    // Scrolls just far enough: going back, the new day's month becomes the first shown, going
    // forward the last. With March to May shown, a step into June moves the first month by 1 - 3 =
    // -2 from June, to April.
    const QDate shownEnd = m_firstMonth.addMonths(MonthCount());
    if (to < m_firstMonth)
        ShowMonth(to);
    else if (to >= shownEnd)
        ShowMonth(FirstOfMonth(to).addMonths(1 - MonthCount()));
}

}  // namespace velmarq::ui
