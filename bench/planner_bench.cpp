// Times the calendar: 5,000 appointments loaded into the calendar view, then each layout switch
// (the four commands, and month-calendar ranges of three and eight days) from the command to the
// end of painting the planner into an offscreen image. Prints the load time and, per switch, the
// median and the worst of 20 runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "bench/bench_frame.h"
#include "bench/planner_appointments.h"
#include "ui/calendar/calendar_view.h"

namespace {

using namespace velmarq;

constexpr int kRuns = 20;

double Ms(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    bench::BenchFrame frame;
    frame.state().m_nActiveView = 2;
    ui::CCalendarView view(frame);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    const QDate first(2024, 1, 1);
    const app::CalendarItems items = bench::MakePlannerYear(first, 5000);

    QImage image(view.planner().viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&image);
        view.planner().viewport()->render(&painter);
    };
    QElapsedTimer clock;
    clock.start();
    view.LoadCalendarAppointments(items);
    paint();
    std::printf("load of %zu appointments and first paint: %.1f ms\n", items.size(), Ms(clock));

    std::mt19937 random(7);
    const auto day = [&] { return first.addDays(static_cast<int>(random() % 360)); };
    struct Switch {
        const char* name;
        std::function<void()> run;
    };
    const Switch switches[] = {
        {"Day", [&] { view.OnViewType(0); }},
        {"Work Week", [&] { view.OnViewType(1); }},
        {"Week", [&] { view.OnViewType(2); }},
        {"Month", [&] { view.OnViewType(3); }},
        {"3-day range",
         [&] {
             const QDate from = day();
             frame.document()->SetDateRange(ui::DaysOfDate(from), ui::DaysOfDate(from.addDays(2)));
         }},
        {"8-day range",
         [&] {
             const QDate from = day();
             frame.document()->SetDateRange(ui::DaysOfDate(from), ui::DaysOfDate(from.addDays(7)));
         }},
    };
    for (const Switch& change : switches) {
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            view.planner().GoTo(day());
            clock.restart();
            change.run();
            paint();
            times.push_back(Ms(clock));
        }
        std::sort(times.begin(), times.end());
        std::printf("%-12s median %.2f ms, worst %.2f ms\n", change.name, times[kRuns / 2],
                    times.back());
    }
    return 0;
}
