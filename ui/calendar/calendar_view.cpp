/*
 * Joins the planner control to the frame, its settings and its document. Commands and document
 * changes call the planner and then usually tell the frame through OnCalendarChanged; the planner
 * answers with signals, of which typeChanged writes the new layout into the settings and a double
 * click opens a preview. The settings hold the layout to keep, so loading a folder or applying
 * options sets the planner from them. Dates cross to the document and the recovery state as day
 * numbers, converted by the two functions near the top.
 */
#include "ui/calendar/calendar_view.h"

#include <QVBoxLayout>

#include <cmath>

#include "app/common/app_settings.h"
#include "app/filing/recovery_state.h"
#include "app/shell/velmarq_doc.h"
#include "app/windows/preview_opener.h"
#include "app/windows/view_frame.h"
#include "ui/calendar/goto_day_dialog.h"

namespace velmarq::ui {
namespace {

// Compared with the frame's active view: "Today" and "Go to Date" do nothing while another view is
// active.
constexpr int kCalendarView = 2;

// Built at the first call, so it does not depend on the order in which static objects are
// initialized.
const QDate& DayZero() {
    static const QDate zero(1899, 12, 30);
    return zero;
}

std::optional<QDate> RunGotoDayDialog(QWidget* parent) {
    CGotoDayDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_date;
}

}  // namespace

QDate DateOfDays(double days) {
    if (!std::isfinite(days) || std::abs(days) > 3'000'000)
        return {};
    return DayZero().addDays(static_cast<qint64>(std::floor(days)));
}

// An invalid date gives 0, because daysTo returns 0 for it; OnGoToDate therefore tests validity
// before it converts.
double DaysOfDate(QDate date) {
    return static_cast<double>(DayZero().daysTo(date));
}

CCalendarView::CCalendarView(app::IViewFrame& frame, QWidget* parent)
    : QWidget(parent),
      m_frame(frame),
      m_planner(new CPlannerCtrl(this)),
      m_chooseDate(RunGotoDayDialog) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_planner);
    setFocusProxy(m_planner);
    // Set before typeChanged is connected, so taking the layout from the settings does not write
    // it back to them.
    m_planner->SetType(m_frame.settings().m_plannerOptions.nViewType);
    connect(m_planner, &CPlannerCtrl::typeChanged, this, [this] { StorePlannerType(); });
    connect(m_planner, &CPlannerCtrl::appointmentDoubleClicked, this,
            [this](QPoint point) { OnAppointmentDblClk(point); });
    if (app::CVelmarqDoc* document = m_frame.document())
        connect(document, &app::CVelmarqDoc::changed, this, [this] { OnUpdate(); });
    // The first update: the document's range, then the options, scrolled to the first hour.
    OnUpdate();
    ApplyCalendarOptions(m_frame.settings().m_plannerOptions, false);
    m_planner->ScrollHome();
}

void CCalendarView::ClearItems() {
    m_planner->RemoveAll();
}

void CCalendarView::LoadItems(const app::itemsintreeview& folder) {
    if (const auto* items = std::get_if<app::CalendarItems>(&folder.pItems))
        LoadCalendarAppointments(*items);
}

// Adds to what the planner already holds; ClearItems is what empties it. The opening date is
// worked out from the starts of all the items before any is added.
void CCalendarView::LoadCalendarAppointments(const app::CalendarItems& items) {
    std::vector<std::optional<engine::FileTime>> starts;
    starts.reserve(items.size());
    for (const auto& item : items)
        starts.push_back(item.fields.dtStart);
    m_dtEarliestStart = OpeningDate(starts, QDate::currentDate());
    // Until redraw is on again, each change only marks the layout stale, and the whole folder
    // costs one repaint.
    m_planner->SetRedraw(false);
    for (const auto& item : items)
        AddCalendarAppointment(item.fields, item.nItemRef);
    m_planner->SetType(m_frame.settings().m_plannerOptions.nViewType);
    m_planner->GoTo(m_dtEarliestStart);
    m_planner->SetRedraw(true);
    m_frame.OnCalendarChanged();
}

void CCalendarView::AddCalendarAppointment(const engine::RecoveredCalendarItem& record,
                                           engine::ItemHandle item) {
    // A record without a start has no day to be shown on.
    if (auto appointment = MakeAppointment(record, item))
        m_planner->Add(std::move(*appointment));
}

// Types outside the range are ignored. SetType reports a change through typeChanged, but a type
// the planner already has may bring no signal, so both settings are also written here.
void CCalendarView::OnViewType(int type) {
    if (type < kPlannerDay || type > kPlannerMonth)
        return;
    m_planner->SetType(type);
    app::AppSettings& settings = m_frame.settings();
    settings.m_plannerOptions.nViewType = type;
    settings.m_nCalendarView = type;
    m_frame.OnCalendarChanged();
}

void CCalendarView::OnToday() {
    if (m_frame.state().m_nActiveView != kCalendarView)
        return;
    m_planner->GoTo(QDate::currentDate());
    m_frame.OnCalendarChanged();
}

void CCalendarView::OnGoToDate() {
    if (m_frame.state().m_nActiveView != kCalendarView || !m_chooseDate)
        return;
    const std::optional<QDate> chosen = m_chooseDate(window());
    if (!chosen || !chosen->isValid())
        return;
    // Stored as a day number before the planner moves and the frame is told, so the state is up to
    // date when OnCalendarChanged runs.
    m_frame.state().m_dateGoto = DaysOfDate(*chosen);
    m_planner->GoTo(*chosen);
    m_frame.OnCalendarChanged();
}

void CCalendarView::ApplyCalendarOptions(const app::PlannerOptions& options, bool redraw) {
    m_planner->SetRedraw(false);
    if (m_planner->model().type() != options.nViewType)
        m_planner->SetType(options.nViewType);
    const Qt::DayOfWeek firstDay = FirstDayOfWeek(options.nFirstDayOfWeek);
    if (firstDay != m_planner->model().firstDayOfWeek())
        m_planner->SetFirstDayOfWeek(firstDay);
    PlannerLook look;
    look.firstHour = options.nViewFirstHour;
    look.lastHour = options.nViewLastHour;
    look.workStart = options.dWorkStart;
    look.workEnd = options.dWorkEnd;
    look.rowMinutes = MinutesPerRow(options.nDayViewOption);
    // These options are numbers in the settings: 1 turns the feature on, and every other value
    // leaves it off.
    look.weekEndTimes = options.nWeekViewOption1 == 1;
    look.monthEndTimes = options.nMonthViewOption1 == 1;
    look.compressWeekend = options.nMonthViewOption3 == 1;
    look.toolTipMode = options.nToolTipMode;
    m_planner->SetLook(look);
    m_planner->SetRedraw(true);
    // Paints at once instead of waiting for the event loop.
    if (redraw)
        m_planner->viewport()->repaint();
}

void CCalendarView::OnUpdate() {
    const app::CVelmarqDoc* document = m_frame.document();
    if (!document || !document->m_dateRangeStart || !document->m_dateRangeEnd)
        return;
    // "No selection" is stored as two zero dates; it leaves the planner where it is.
    if (*document->m_dateRangeStart == 0.0 && *document->m_dateRangeEnd == 0.0)
        return;
    m_planner->ShowInterval(DateOfDays(*document->m_dateRangeStart),
                            DateOfDays(*document->m_dateRangeEnd));
    // Read after ShowInterval on purpose: that call may change the layout, and StorePlannerType
    // then runs within it and stores the new one. A value read earlier would bring the old layout
    // back.
    const int kept = m_frame.settings().m_plannerOptions.nViewType;
    if (m_planner->model().type() != kept)
        m_planner->SetType(kept);
    m_frame.OnCalendarChanged();
}

void CCalendarView::StorePlannerType() {
    app::AppSettings& settings = m_frame.settings();
    settings.m_plannerOptions.nViewType = m_planner->model().type();
    settings.m_nCalendarView = m_planner->model().type();
    m_frame.ApplyPlannerOptions();
}

void CCalendarView::OnAppointmentDblClk(QPoint point) {
    // The signal carries only a point, so the appointment is looked up here; a click beside every
    // box, or an item without a node, opens nothing.
    const CPlannerCtrl::Hit hit = m_planner->HitTest(point);
    if (!hit.appointment || hit.appointment->m_nItemRef.node == pst::kNoNode)
        return;
    m_frame.previews().OpenAppointmentPreview(hit.appointment->m_nItemRef);
}

}  // namespace velmarq::ui
