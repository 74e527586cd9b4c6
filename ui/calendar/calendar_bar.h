// The month calendar of the navigation pane's Calendar page: as many whole months as fit, today
// framed, the marked days bold, and a selection of consecutive days made by click, Shift+click,
// drag or the arrow keys, reported after every change.
#pragma once

#include <QDate>
#include <QWidget>

#include <optional>
#include <set>
#include <vector>

namespace velmarq::ui {

class CCalendarBar final : public QWidget {
    Q_OBJECT

  public:
    explicit CCalendarBar(QWidget* parent = nullptr);

    // The selected days, first to last; empty when none is selected.
    std::vector<QDate> SelectedDays() const;
    // Selects the days from `first` to `last` and reports the change.
    void SelectRange(QDate first, QDate last);
    // Clears the selection; reports it only when some day was selected.
    void ClearSelection();

    void SetMarkedDays(std::set<QDate> days);
    const std::set<QDate>& markedDays() const { return m_marked; }
    void SetFirstDayOfWeek(Qt::DayOfWeek day);
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDay; }
    // Nonzero: the month captions filled with a gradient; 0: a plain fill.
    void SetCaptionStyle(int style);
    int captionStyle() const { return m_captionStyle; }

    // The first month shown, and how many months fit.
    QDate firstMonth() const { return m_firstMonth; }
    int MonthCount() const;
    void ShowMonth(QDate month);
    // Shows the day's month first unless one of the months shown holds the day.
    void EnsureShown(QDate day);
    // The day drawn at a point, if any; the month arrows at their points.
    std::optional<QDate> DayAt(QPoint point) const;
    QRect DayRect(QDate day) const;
    QRect PreviousArrow() const;
    QRect NextArrow() const;

  signals:
    void selectionChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QRect MonthRect(int index) const;
    QDate GridStart(QDate month) const;
    void Select(QDate anchor, QDate end);

    QDate m_firstMonth;
    std::set<QDate> m_marked;
    std::optional<QDate> m_anchor;
    std::optional<QDate> m_end;
    Qt::DayOfWeek m_firstDay = Qt::Monday;
    int m_captionStyle = 0;
};

}  // namespace velmarq::ui
