// Times the mail list on a generated folder of 250,000 rows, offscreen: from the fill's first
// call to the first rows drawn, a sort by each column, grouping by Date and by Subject, each
// keystroke typed into a filter field, and paging down (mean and worst over 200 pages), with the
// memory the list adds per row. The goals: first rows within a second, every page within 16 ms.
//
//   velmarq_bench_mail_list [ROWS]
#include <QAbstractSlider>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_frame.h"
#include "bench/bench_support.h"
#include "bench/body_show_timing.h"
#include "engine/core/item_time.h"
#include "ui/controls/my_grid_filter_edit.h"
#include "ui/mail/filter_bar.h"
#include "ui/mail/mail_group_proxy.h"
#include "ui/mail/mail_report_ctrl.h"
#include "ui/mail/mail_view.h"
#include "ui/mail/report_sort_filter_proxy.h"

namespace {

using namespace velmarq;

using bench::BenchFrame;

const char* const kWords[] = {
    "quarterly", "report", "meeting", "invoice", "Re:",     "Fwd:",  "project",  "update", "budget",
    "Zürich",    "travel", "plans",   "review",  "minutes", "draft", "contract", "urgent", "lunch"};

app::MailChain MakeFolder(std::size_t count) {
    std::mt19937_64 random(20240304);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<std::string> people;
    for (int i = 0; i < 3000; ++i)
        people.push_back("Person " + std::to_string(i) + " <p" + std::to_string(i) +
                         "@example.org>");
    app::MailChain folder;
    const std::int64_t start = 946684800;  // 2000-01-01
    const std::int64_t span = 20LL * 365 * 24 * 3600;
    for (std::size_t i = 0; i < count; ++i) {
        app::MailItemSummary row;
        row.nKind = pick(50) == 0 ? static_cast<std::uint32_t>(8 + pick(7)) : 1;
        row.chReadState = pick(4) == 0 ? '0' : '1';
        row.chImportance = pick(20) == 0 ? '2' : '1';
        row.strFrom = people[pick(people.size())];
        row.strTo = people[pick(people.size())];
        const std::size_t length = 1 + pick(200);
        while (row.strSubject.size() < length) {
            row.strSubject += kWords[pick(std::size(kWords))];
            row.strSubject += ' ';
        }
        row.strSubject.resize(length);
        row.nAttachments = pick(10) == 0 ? static_cast<std::uint32_t>(1 + pick(5)) : 0;
        const std::int64_t when = start + static_cast<std::int64_t>(random() % span);
        row.ftTime = engine::ItemTimeFromFileTime(
            static_cast<std::uint64_t>((when + 11'644'473'600LL) * 10'000'000LL));
        folder.push_back(std::move(row));
    }
    return folder;
}

double Ms(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The list drawn now, as the screen would show it after the change.
void Draw(ui::CMailView& view) {
    QCoreApplication::processEvents();
    view.grid().viewport()->repaint();
}

template <class Change>
double TimeOf(ui::CMailView& view, Change change) {
    QElapsedTimer clock;
    clock.start();
    change();
    Draw(view);
    return Ms(clock);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 250'000;

    const app::MailChain folder = MakeFolder(rows);
    bench::BenchFrame frame;
    ui::CMailView view(frame);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    const long rssBefore = bench::currentRssKib();

    std::printf("rows: %zu\n", folder.size());
    QElapsedTimer clock;
    clock.start();
    view.SetPendingMailRows(folder);
    const bool more = view.AddPendingMailRows(200, [] {});
    const double listed = Ms(clock);
    Draw(view);
    std::printf("first rows drawn: %.1f ms (listing %.1f ms, steps left: %s)\n", Ms(clock), listed,
                more ? "yes" : "no");
    const long rssListed = bench::currentRssKib();
    std::printf("memory added by the list: %.1f bytes per row (%ld KiB)\n",
                static_cast<double>(rssListed - rssBefore) * 1024.0 / static_cast<double>(rows),
                rssListed - rssBefore);

    const char* const names[] = {"Importance", "Message Type", "Attachment", "From",
                                 "To",         "Subject",      "Date"};
    QHeaderView* header = view.grid().header();
    for (int column = 0; column < 7; ++column) {
        const double up =
            TimeOf(view, [&] { header->setSortIndicator(column, Qt::AscendingOrder); });
        const double down =
            TimeOf(view, [&] { header->setSortIndicator(column, Qt::DescendingOrder); });
        std::printf("sort by %s: %.1f ms ascending, %.1f ms descending\n", names[column], up, down);
    }
    header->setSortIndicator(-1, Qt::AscendingOrder);

    // In groups: the first showing's Date, then Subject (a group for nearly every row).
    const double byDate = TimeOf(view, [&] { view.OnCommand(ui::kShowInGroupsCommand); });
    const long rssGrouped = bench::currentRssKib();
    const double bySubject = TimeOf(view, [&] { view.OnCommand(33011); });
    std::printf("group by Date: %.1f ms; by Subject: %.1f ms (%d rows with captions)\n", byDate,
                bySubject, view.groupedRows().rowCount());
    std::printf("memory after grouping by Date: %.1f bytes per row\n",
                static_cast<double>(rssGrouped - rssBefore) * 1024.0 / static_cast<double>(rows));
    TimeOf(view, [&] { view.OnCommand(ui::kShowInGroupsCommand); });

    // Typing into the filter fields, a keystroke at a time, then emptying them.
    for (const auto& [column, typed] :
         {std::pair<int, const char*>{5, "project upd"}, {3, "person 12"}, {6, "mar"}}) {
        ui::CMyGridFilterEdit* field = view.grid().filterBar().FilterField(column);
        double total = 0, worst = 0;
        const std::string text = typed;
        for (std::size_t n = 1; n <= text.size(); ++n) {
            const double took =
                TimeOf(view, [&] { field->setText(QString::fromStdString(text.substr(0, n))); });
            total += took;
            worst = std::max(worst, took);
        }
        std::printf("filter %s \"%s\": %.1f ms per keystroke, worst %.1f ms, %d rows left\n",
                    names[column], typed, total / static_cast<double>(text.size()), worst,
                    view.groupedRows().rowCount());
    }
    const double cleared = TimeOf(view, [&] { view.grid().filterBar().ClearFilters(); });
    std::printf("filters emptied: %.1f ms\n", cleared);

    QScrollBar* bar = view.grid().verticalScrollBar();
    double total = 0, worst = 0;
    constexpr int kPages = 200;
    for (int page = 0; page < kPages; ++page) {
        const double took =
            TimeOf(view, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
        total += took;
        worst = std::max(worst, took);
    }
    std::printf("page down: %.2f ms mean, %.2f ms worst over %d pages\n", total / kPages, worst,
                kPages);
    std::printf("peak memory: %ld MB\n", bench::peakRssMb());

    // The reading pane's bodies: a 10 MB HTML body and a 10 MB text body.
    velmarq::bench::ReportBodyShowTimes(std::cout);
    std::cout.flush();
    return 0;
}
