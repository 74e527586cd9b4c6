// The planner: a read-only window over a CPlannerModel that lays out and paints the day and
// work-week time grids, the week's day boxes and the month's weeks. A click selects an
// appointment, a double click reports its point; nothing can be created, edited or moved.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>

#include <vector>

#include "ui/calendar/planner_model.h"

namespace velmarq::ui {

// The settings of the layouts, from the program's planner options.
struct PlannerLook {
    int firstHour = 0;
    int lastHour = 23;
    double workStart = 9.0;
    double workEnd = 18.0;
    int rowMinutes = 60;
    bool weekEndTimes = true;
    bool monthEndTimes = true;
    bool compressWeekend = true;
    int toolTipMode = 2;  // 0: none
};

class CPlannerCtrl final : public QAbstractScrollArea {
    Q_OBJECT

  public:
    static constexpr QColor kBackground{255, 223, 134};

    // What lies under a point of the viewport.
    enum class Area { Outside, Empty, DayHeader, WeekdayRow, CaptionStrip, MoreMark, Appointment };
    struct Hit {
        Area area = Area::Outside;
        const CAppointment* appointment = nullptr;
        QDate day;
    };

    explicit CPlannerCtrl(QWidget* parent = nullptr);

    const CPlannerModel& model() const { return m_model; }
    void Add(CAppointment appointment) { m_model.Add(std::move(appointment)); }
    void RemoveAll();

    // Each change emits typeChanged before it returns when the layout type changes.
    void SetType(int type);
    void GoTo(QDate date);
    void ShowInterval(QDate first, QDate last);
    void SetFirstDayOfWeek(Qt::DayOfWeek day);
    void SetLook(const PlannerLook& look);
    const PlannerLook& look() const { return m_look; }

    // Lays out again and repaints; while suspended, neither happens until resumed.
    void SetRedraw(bool on);
    void Relayout();
    // The time grid back to its first shown hour, or on to that hour.
    void ScrollHome();
    void ScrollToHour(int hour);

    Hit HitTest(QPoint point) const;
    // The width of the day and work week views' time ruler.
    int RulerWidth() const;
    QString ToolTipAt(QPoint point) const;
    const CAppointment* selected() const { return m_selected; }
    // The rectangle of an appointment's first box, empty when it is not shown.
    QRect BoxOf(const CAppointment* appointment) const;

  signals:
    void typeChanged(int type);
    void appointmentDoubleClicked(QPoint point);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    struct Box {
        QRect rect;
        const CAppointment* item;
        bool grid;  // in the time grid: the time on lines of its own
    };
    struct Cell {
        QRect rect;
        QDate day;
        QRect caption;
    };
    void Changed(bool typeChanged);
    void EnsureLayout() const;
    void LayoutTimeGrid();
    void LayoutWeek();
    void LayoutMonth();
    void ListInCell(const Cell& cell, const std::vector<const CAppointment*>& items);
    int GridTop() const;
    int MinuteY(int minute) const;
    void PaintTimeGrid(QPainter& painter) const;
    void PaintCells(QPainter& painter) const;
    void PaintBox(QPainter& painter, const Box& box) const;
    QString LineText(const CAppointment& item, bool endTimes) const;

    CPlannerModel m_model;
    PlannerLook m_look;
    bool m_redraw = true;
    const CAppointment* m_selected = nullptr;

    // The layout of what is shown, in viewport coordinates, rebuilt when stale.
    mutable bool m_stale = true;
    std::vector<Box> m_boxes;
    std::vector<Cell> m_cells;
    std::vector<std::pair<QRect, int>> m_moreMarks;  // the mark and how many it stands for
    QRect m_weekdayRow;
    std::vector<QRect> m_captionStrips;
    std::vector<QDate> m_captionDays;
    int m_allDayHeight = 0;
    int m_columnWidth = 0;
    int m_monthColumns = 7;
};

}  // namespace velmarq::ui
