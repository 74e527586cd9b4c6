// Times "Find Message" on the mail of a generated mailbox, offscreen: the file is scanned and
// loaded by the engine, its mails filed into the frame's folders as the window files them, and
// the real dialog searches them. Per search: the time from Find Now to the first hit in the list,
// the time to the search's end, the hits, and the peak memory. The goal, read from the figures:
// the first hits within a second of Find Now.
//
//   velmarq_generate_mailbox --size 1 --mails 100000 mails.pst
//   velmarq_bench_find_message mails.pst
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>

#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "app/filing/folder_tree_core.h"
#include "app/filing/item_filer.h"
#include "app/find/find_message_search.h"
#include "bench/bench_frame.h"
#include "bench/bench_support.h"
#include "bench/probe/recovery_run.h"
#include "ui/controls/my_edit_ctrl.h"
#include "ui/find/find_message_dlg.h"
#include "ui/find/find_message_hit_model.h"

namespace {

using namespace velmarq;

// Files the load's folders and mails into the recovery state, as the frame's handlers do; the
// rest of the reports are dropped.
class FilingSink final : public engine::EngineSink {
  public:
    FilingSink(app::RecoveryState& state, const pst::PstIndex& index)
        : m_state(state), m_filer(state), m_index(index) {}

    engine::TreeItem TreeLoadStart() override { return ++m_lastItem; }
    engine::TreeItem AddFolderUnicode(const engine::FolderAnnouncement& folder) override {
        return Add(folder);
    }
    engine::TreeItem AddFolderAnsi(const engine::FolderAnnouncement& folder) override {
        return Add(folder);
    }
    void FolderStatus(const engine::FolderStatusRecord&) override {}
    void SelectFolder(engine::TreeItem) override {}
    void FolderLevelDone() override {}
    void ItemDone(const engine::ItemDoneRecord&) override {}
    void SpecialItemRow(const engine::SpecialItemRowRecord&) override {}
    void MailItemDone(const engine::ItemRowRecord& row) override {
        m_filer.FileMail(&m_index, row);
    }
    void MailPreviewReady(const engine::ItemContentRecord&) override {}
    void AppointmentPreviewReady(const engine::AppointmentPreviewRecord&) override {}
    void JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord&) override {}
    void ItemCounters() override {}
    void JobDone() override {}

  private:
    engine::TreeItem Add(const engine::FolderAnnouncement& folder) {
        const engine::TreeItem item = ++m_lastItem;
        app::FileFolder(m_state, item, folder.parentTreeItem, folder);
        return item;
    }

    app::RecoveryState& m_state;
    app::ItemFiler m_filer;
    const pst::PstIndex& m_index;
    engine::TreeItem m_lastItem = 0;
};

struct Criteria {
    const char* name;
    QString to;
    QString from;
    QString subject;
    std::optional<QDate> day;
};

// Runs one search through the dialog and prints its figures.
void RunSearch(ui::CSearchOptionDlg& dialog, const Criteria& criteria) {
    dialog.toEdit()->setText(criteria.to);
    dialog.fromEdit()->setText(criteria.from);
    dialog.subjectEdit()->setText(criteria.subject);
    dialog.dateCheck()->setChecked(criteria.day.has_value());
    if (criteria.day)
        dialog.datePicker()->setDate(*criteria.day);
    QElapsedTimer clock;
    std::optional<double> firstMs;
    const auto first =
        QObject::connect(&dialog.hits(), &QAbstractItemModel::rowsInserted, &dialog, [&] {
            if (!firstMs)
                firstMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        });
    bool ended = false;
    const auto end = QObject::connect(&dialog, &ui::CSearchOptionDlg::searchFinished, &dialog,
                                      [&] { ended = true; });
    bench::resetPeakRss();
    clock.start();
    dialog.findNowButton()->click();
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double endMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(first);
    QObject::disconnect(end);
    std::printf("%-28s first hit %9s ms  end %9.1f ms  hits %7d  peak %6ld MB\n", criteria.name,
                firstMs ? QByteArray::number(*firstMs, 'f', 1).constData() : "-", endMs,
                dialog.hits().rowCount(), bench::peakRssSinceResetKib() / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmarq_bench_find_message MAILBOX.pst\n");
        return 2;
    }
    const std::string file = argv[1];
    const bench::DetectedSource detected = bench::DetectSource(file);
    if (!detected.layout) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), bench::ScanOutcomeName(detected.outcome));
        return 1;
    }
    bench::ScannedSource source(file, *detected.layout, false);
    if (source.scan() != platform::ScanOutcome::Ok || !source.loadable()) {
        std::fprintf(stderr, "%s: the scan found nothing to load\n", file.c_str());
        return 1;
    }
    bench::BenchFrame frame;
    {
        FilingSink sink(frame.state(), source.index());
        engine::JobControl control;
        source.load(sink, control);
    }
    std::size_t mails = 0;
    std::size_t withFrom = 0;
    std::optional<engine::ItemTime> middle;
    for (const auto& folder : frame.state().folders())
        if (const auto* rows = std::get_if<app::MailChain>(&folder.pItems)) {
            mails += rows->size();
            for (const app::MailItemSummary& row : *rows)
                withFrom += row.strFrom.empty() ? 0 : 1;
            if (!middle && rows->size() > 1)
                middle = (*rows)[rows->size() / 2].ftTime;
        }
    std::printf("mail rows: %zu (%zu with a From), memory after the load %ld MB\n", mails, withFrom,
                bench::currentRssMb());

    ui::CSearchOptionDlg dialog(frame);
    dialog.show();
    QCoreApplication::processEvents();
    std::optional<QDate> day;
    if (middle)
        if (const auto local = app::LocalDayOf(*middle))
            day = QDate(local->year, local->month, local->day);
    const Criteria searches[] = {
        {"From, most rows", {}, QStringLiteral("e; a; o"), {}, {}},
        {"To, most rows", QStringLiteral("e; a; o"), {}, {}, {}},
        {"Subject, about 1 %", {}, {}, QStringLiteral("#12"), {}},
        {"nothing matches", {}, QStringLiteral("zzqqxx"), {}, {}},
        {"the date alone", {}, {}, {}, day},
    };
    for (const Criteria& criteria : searches)
        RunSearch(dialog, criteria);
    std::printf("peak memory of the run %ld MB\n", bench::peakRssMb());
    return 0;
}
