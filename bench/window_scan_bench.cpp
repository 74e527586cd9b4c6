// Times the open-and-scan road through the real main window, offscreen: the open command (or the
// "Advance Scan") is driven through the frame's seams, and a 10 ms timer on the GUI thread records
// the longest gap between its ticks in each phase: the format detection (from Start to the
// detection dialog's end), the scan (to the read pass's end slot), the tree load (from the load
// job's start to the engine's end report) and the rest until the summary shows. Prints each
// phase's seconds and longest gap, the items found, the engine's reports and the calls the load
// handed to the GUI thread, the items per second and the peak memory, beside the time of
// velmarq-probe on the same file and the ratio of the two.
//
//   velmarq_bench_window_scan FILE [--advance]
//
// Exits 0 when the summary was shown, 1 when it was not (the file could not be scanned), 2 on a
// usage error.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <array>
#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/common/message_service.h"
#include "app/common/start_stop_dlg.h"
#include "app/jobs/gui_call.h"
#include "app/shell/main_frame.h"
#include "app/shell/traverse_pst_file.h"
#include "app/shell/velmarq_app.h"
#include "bench/bench_support.h"
#include "ui/frame_windows.h"

namespace {

using namespace velmarq;
using bench::Clock;

enum Phase { kIdle = -1, kDetection, kScan, kLoad, kSummary, kPhaseCount };
constexpr std::array<const char*, kPhaseCount> kPhaseNames = {"detection", "scan", "load",
                                                              "to summary"};

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The phase now running and when each began; written on the GUI thread, or by a worker before
// its report is handed over (the engine's end report).
struct PhaseClock {
    std::atomic<int> current{kIdle};
    std::array<std::atomic<std::int64_t>, kPhaseCount + 1> startNs{};
    std::atomic<std::int64_t> firstProgressNs{0};

    static std::int64_t now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    }
    void enter(int phase) {
        startNs[static_cast<std::size_t>(phase)] = now();
        current = phase;
    }
    double seconds(int phase) const {
        const std::int64_t from = startNs[static_cast<std::size_t>(phase)];
        const std::int64_t to = startNs[static_cast<std::size_t>(phase) + 1];
        return from && to ? static_cast<double>(to - from) / 1e9 : 0.0;
    }
};

// Ticks every 10 ms on the GUI thread; a late tick means the thread was busy or blocked for
// that long. Each gap counts in the phase in which it began.
class GapMeter {
  public:
    explicit GapMeter(const PhaseClock& phases) : m_phases(phases) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_last = Clock::now();
        m_lastCpuMs = ThreadCpuMs();
        m_lastPhase = m_phases.current;
        m_timer.start();
    }
    double longestMs(int phase) const { return m_longestMs[static_cast<std::size_t>(phase)]; }
    // The GUI thread's own processor time within that longest gap: near the gap, the thread was
    // working; far below it, the thread was waiting (for a lock, for Qt's painting helpers, or
    // for a processor).
    double longestCpuMs(int phase) const { return m_longestCpuMs[static_cast<std::size_t>(phase)]; }
    std::uint64_t ticks(int phase) const { return m_ticks[static_cast<std::size_t>(phase)]; }

  private:
    void Tick() {
        const auto now = Clock::now();
        if (m_lastPhase >= 0 && m_lastPhase < kPhaseCount) {
            const auto at = static_cast<std::size_t>(m_lastPhase);
            const double gapMs = secondsBetween(m_last, now) * 1000.0;
            const double cpuMs = ThreadCpuMs() - m_lastCpuMs;
            if (gapMs > m_longestMs[at]) {
                m_longestMs[at] = gapMs;
                m_longestCpuMs[at] = cpuMs;
            }
            ++m_ticks[at];
        }
        m_last = now;
        m_lastCpuMs = ThreadCpuMs();
        m_lastPhase = m_phases.current;
    }

    static double ThreadCpuMs() {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return static_cast<double>(used.tv_sec) * 1000.0 + static_cast<double>(used.tv_nsec) / 1e6;
    }

    const PhaseClock& m_phases;
    QTimer m_timer;
    Clock::time_point m_last;
    int m_lastPhase = kIdle;
    double m_lastCpuMs = 0;
    std::array<double, kPhaseCount> m_longestMs{};
    std::array<double, kPhaseCount> m_longestCpuMs{};
    std::array<std::uint64_t, kPhaseCount> m_ticks{};
};

// The engine's reports, by the name the summary gives them.
enum Report {
    kTreeLoadStart,
    kAddFolder,
    kFolderStatus,
    kSelectFolder,
    kFolderLevelDone,
    kItemDone,
    kSpecialItemRow,
    kMailItemDone,
    kPreview,
    kItemCounters,
    kJobDone,
    kReportCount
};
constexpr std::array<const char*, kReportCount> kReportNames = {
    "TreeLoadStart",  "AddFolder",    "FolderStatus", "SelectFolder", "FolderLevelDone", "ItemDone",
    "SpecialItemRow", "MailItemDone", "Preview",      "ItemCounters", "JobDone"};

// Per kind of report: how many were handed over and the longest hand-over (the GUI thread's
// handler plus the wait for the thread to take it). Written by the one worker of the load.
struct ReportTimes {
    std::array<std::uint64_t, kReportCount> calls{};
    std::array<double, kReportCount> longestMs{};
    std::array<std::uint64_t, kReportCount> longestAt{};  // the report's number in the load
    std::uint64_t total = 0;
};

// Hands every report on to the frame's sink, counting and timing it; the engine's end report
// also ends the load phase.
class CountingSink final : public engine::EngineSink {
  public:
    CountingSink(std::shared_ptr<engine::EngineSink> inner, PhaseClock& phases, ReportTimes& times)
        : m_inner(std::move(inner)), m_phases(phases), m_times(times) {}

    engine::TreeItem TreeLoadStart() override {
        return Timed(kTreeLoadStart, [&] { return m_inner->TreeLoadStart(); });
    }
    engine::TreeItem AddFolderUnicode(const engine::FolderAnnouncement& folder) override {
        return Timed(kAddFolder, [&] { return m_inner->AddFolderUnicode(folder); });
    }
    engine::TreeItem AddFolderAnsi(const engine::FolderAnnouncement& folder) override {
        return Timed(kAddFolder, [&] { return m_inner->AddFolderAnsi(folder); });
    }
    void FolderStatus(const engine::FolderStatusRecord& status) override {
        Timed(kFolderStatus, [&] { m_inner->FolderStatus(status); });
    }
    void SelectFolder(engine::TreeItem folder) override {
        Timed(kSelectFolder, [&] { m_inner->SelectFolder(folder); });
    }
    void FolderLevelDone() override {
        Timed(kFolderLevelDone, [&] { m_inner->FolderLevelDone(); });
    }
    void ItemDone(const engine::ItemDoneRecord& item) override {
        Timed(kItemDone, [&] { m_inner->ItemDone(item); });
    }
    void SpecialItemRow(const engine::SpecialItemRowRecord& row) override {
        Timed(kSpecialItemRow, [&] { m_inner->SpecialItemRow(row); });
    }
    void MailItemDone(const engine::ItemRowRecord& row) override {
        Timed(kMailItemDone, [&] { m_inner->MailItemDone(row); });
    }
    void MailPreviewReady(const engine::ItemContentRecord& content) override {
        Timed(kPreview, [&] { m_inner->MailPreviewReady(content); });
    }
    void AppointmentPreviewReady(const engine::AppointmentPreviewRecord& preview) override {
        Timed(kPreview, [&] { m_inner->AppointmentPreviewReady(preview); });
    }
    void JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord& preview) override {
        Timed(kPreview, [&] { m_inner->JournalTaskPreviewReady(preview); });
    }
    void ItemCounters() override {
        Timed(kItemCounters, [&] { m_inner->ItemCounters(); });
    }
    void JobDone() override {
        m_phases.enter(kSummary);
        Timed(kJobDone, [&] { m_inner->JobDone(); });
    }

  private:
    template <class Call>
    auto Timed(Report report, Call&& call) -> decltype(call()) {
        const auto start = Clock::now();
        const auto record = [&] {
            const double ms = secondsBetween(start, Clock::now()) * 1000.0;
            ++m_times.calls[report];
            if (ms > m_times.longestMs[report]) {
                m_times.longestMs[report] = ms;
                m_times.longestAt[report] = m_times.total;
            }
            ++m_times.total;
        };
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            record();
        } else {
            auto result = call();
            record();
            return result;
        }
    }

    std::shared_ptr<engine::EngineSink> m_inner;
    PhaseClock& m_phases;
    ReportTimes& m_times;
};

// Notes when the read pass first reports progress, and passes every report on.
class FirstProgressMark final : public platform::ScanObserver {
  public:
    FirstProgressMark(std::shared_ptr<platform::ScanObserver> inner, PhaseClock& phases)
        : m_inner(std::move(inner)), m_phases(phases) {}
    void setRange(platform::ProgressBar bar, int low, int high) override {
        Mark();
        m_inner->setRange(bar, low, high);
    }
    void step(platform::ProgressBar bar) override {
        Mark();
        m_inner->step(bar);
    }
    void setPosition(platform::ProgressBar bar, int position) override {
        Mark();
        m_inner->setPosition(bar, position);
    }
    void status(platform::ScanText text) override {
        Mark();
        m_inner->status(text);
    }
    void showExtra() override {
        Mark();
        m_inner->showExtra();
    }

  private:
    void Mark() {
        std::int64_t none = 0;
        m_phases.firstProgressNs.compare_exchange_strong(none, PhaseClock::now());
    }
    std::shared_ptr<platform::ScanObserver> m_inner;
    PhaseClock& m_phases;
};

// Answers every question as the user who wants the scan would ("Yes", "OK") and keeps the texts
// of the messages shown.
class AutoAnswers final : public app::IMessageService {
  public:
    int ask(const QString& text, int, bool okOnly, bool, std::uint64_t, int) override {
        shown.push_back(text.toStdString());
        return okOnly ? app::kAnswerNone : app::kAnswerYes;
    }
    void CloseQuestionsOf(std::uint64_t) override {}
    std::vector<std::string> shown;
};

struct ProbeTime {
    double wallSeconds = 0;
    std::string totals;  // the probe's own line of totals
};

// velmarq-probe (built beside this program) on the same file and scan.
ProbeTime RunProbe(const std::string& file, bool advance) {
    ProbeTime probe;
    QProcess process;
    QStringList arguments{QString::fromStdString(file)};
    if (advance)
        arguments << QStringLiteral("--advance");
    const auto start = Clock::now();
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/velmarq-probe"),
                  arguments);
    if (!process.waitForFinished(-1))
        return probe;
    probe.wallSeconds = bench::seconds(start);
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    if (!lines.isEmpty())
        probe.totals = lines.back().toStdString();
    return probe;
}

// The number after "key": in the probe's line, or -1.
double NumberAfter(const std::string& line, std::string_view key) {
    const std::string pattern = "\"" + std::string(key) + "\":";
    const auto at = line.find(pattern);
    return at == std::string::npos ? -1.0 : std::atof(line.c_str() + at + pattern.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    bool advance = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        bool known = true;
        if (arg == "--advance")
            advance = true;
        else if (!arg.starts_with("--") && file.empty())
            file = arg;
        else
            known = false;
        if (!known) {
            file.clear();
            break;
        }
    }
    if (file.empty() || !std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr, "usage: velmarq_bench_window_scan FILE [--advance]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir folders;
    const QString settings = folders.filePath(QStringLiteral("settings"));
    const QString run = folders.filePath(QStringLiteral("run"));
    QDir().mkpath(settings);
    QDir().mkpath(run);
    app::CVelmarqApp application(argc, argv, {settings, run});
    std::setlocale(LC_NUMERIC, "C");
    app::GuiCallHost guiCalls;
    ui::RegisterFrameWindows();

    PhaseClock phases;
    AutoAnswers answers;
    bool summaryShown = false;
    QEventLoop waitForSummary;
    app::MainFrameOptions options;
    options.messages = &answers;
    options.tempRoot =
        std::filesystem::path(folders.filePath(QStringLiteral("temp")).toStdString());
    options.quit = [](int) {};
    options.chooseSourceFile = [&file](QWidget*) { return QString::fromStdString(file); };
    options.showSummary = [&](bool, bool) {
        phases.enter(kPhaseCount);
        summaryShown = true;
        waitForSummary.quit();
    };
    options.wrapReadPassObserver = [&phases](std::shared_ptr<platform::ScanObserver> inner) {
        return std::make_shared<FirstProgressMark>(std::move(inner), phases);
    };
    ReportTimes reports;
    options.wrapEngineSink = [&](std::shared_ptr<engine::EngineSink> inner) {
        return std::make_shared<CountingSink>(std::move(inner), phases, reports);
    };
    QDir().mkpath(QString::fromStdString(options.tempRoot.string()));
    app::CMainFrame frame(application, options);
    if (!frame.Create()) {
        std::fprintf(stderr, "velmarq_bench_window_scan: the window could not be made\n");
        return 1;
    }
    frame.showMaximized();
    QCoreApplication::processEvents();

    // The phases follow the jobs: the detection (the only job of its kind here), then the read
    // pass and the load, both progress jobs.
    int progressJobsStarted = 0;
    std::uint64_t guiCallsBeforeLoad = 0, guiCallsAfterLoad = 0;
    QObject::connect(&frame.jobs(), &app::JobRunner::jobEnded,
                     [&](app::JobHandle, app::JobKind kind) {
                         if (kind == app::JobKind::Other && phases.current == kDetection)
                             phases.enter(kScan);
                         // The load has ended, with its summary or with a message instead.
                         if (kind == app::JobKind::Progress && progressJobsStarted == 2) {
                             guiCallsAfterLoad = guiCalls.CallsServed();
                             QTimer::singleShot(0, &waitForSummary, &QEventLoop::quit);
                         }
                     });
    QObject::connect(&frame.jobs(), &app::JobRunner::jobStarted,
                     [&](app::JobHandle, app::JobKind kind) {
                         if (kind == app::JobKind::Progress && ++progressJobsStarted == 2) {
                             guiCallsBeforeLoad = guiCalls.CallsServed();
                             phases.enter(kLoad);
                         }
                     });

    GapMeter gaps(phases);
    // Presses Start in the selection dialog once it shows; the "Advance Scan" starts by itself.
    bool pressed = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<app::CTraversePstFile*>(QApplication::activeModalWidget());
        if (!dialog || pressed || advance)
            return;
        pressed = true;
        driver.stop();
        dialog->selectButton()->click();
        phases.enter(kDetection);
        dialog->startButton()->click();
    });
    driver.start();
    const auto start = Clock::now();
    QTimer::singleShot(0, &frame, [&] {
        if (advance) {
            frame.state().m_strSourcePath = file;
            frame.state().m_bEnableAdvanceScan = true;
            frame.RefreshCommands();
            phases.enter(kDetection);
            frame.command(32794)->trigger();
        } else {
            frame.command(32784)->trigger();
        }
        if (!summaryShown && frame.jobs().RunningCount() == 0)
            waitForSummary.quit();
    });
    waitForSummary.exec();
    const double totalSeconds = bench::seconds(start);
    driver.stop();

    const auto counts = frame.state().Counts();
    const std::uint64_t items = counts.m_nMailCount + counts.m_nContactCount +
                                counts.m_nCalendarCount + counts.m_nTaskCount +
                                counts.m_nJournalCount + counts.m_nNoteCount;
    std::printf("window scan of %s (%s scan)\n", file.c_str(), advance ? "advance" : "normal");
    std::printf("  %-11s %9s %14s %16s %8s\n", "phase", "seconds", "longest gap ms",
                "GUI CPU in it ms", "ticks");
    for (int phase = 0; phase < kPhaseCount; ++phase)
        std::printf("  %-11s %9.3f %14.1f %16.1f %8llu\n",
                    kPhaseNames[static_cast<std::size_t>(phase)], phases.seconds(phase),
                    gaps.longestMs(phase), gaps.longestCpuMs(phase),
                    static_cast<unsigned long long>(gaps.ticks(phase)));
    if (phases.firstProgressNs && phases.startNs[kScan])
        std::printf("  first scan progress %.3f s after the detection's end\n",
                    static_cast<double>(phases.firstProgressNs - phases.startNs[kScan]) / 1e9);
    const double loadSeconds = phases.seconds(kLoad);
    std::printf("  total %.3f s; summary shown: %s\n", totalSeconds, summaryShown ? "yes" : "no");
    std::printf(
        "  items %llu (mail %llu, contacts %llu, calendar %llu, tasks %llu, journal %llu, "
        "notes %llu), folders %zu\n",
        static_cast<unsigned long long>(items),
        static_cast<unsigned long long>(counts.m_nMailCount),
        static_cast<unsigned long long>(counts.m_nContactCount),
        static_cast<unsigned long long>(counts.m_nCalendarCount),
        static_cast<unsigned long long>(counts.m_nTaskCount),
        static_cast<unsigned long long>(counts.m_nJournalCount),
        static_cast<unsigned long long>(counts.m_nNoteCount), frame.state().folders().size());
    std::printf("  engine reports %llu (%.1f per item)\n",
                static_cast<unsigned long long>(reports.total),
                items ? static_cast<double>(reports.total) / static_cast<double>(items) : 0.0);
    if (guiCallsAfterLoad == 0)  // the summary showed before the load job's end
        guiCallsAfterLoad = guiCalls.CallsServed();
    const std::uint64_t loadCalls = guiCallsAfterLoad - guiCallsBeforeLoad;
    std::printf("  calls handed to the GUI thread by the load %llu (one per %.1f items)\n",
                static_cast<unsigned long long>(loadCalls),
                loadCalls ? static_cast<double>(items) / static_cast<double>(loadCalls) : 0.0);
    for (int report = 0; report < kReportCount; ++report) {
        const auto at = static_cast<std::size_t>(report);
        if (reports.calls[at])
            std::printf("    %-16s %8llu, longest %7.1f ms (report %llu)\n", kReportNames[at],
                        static_cast<unsigned long long>(reports.calls[at]), reports.longestMs[at],
                        static_cast<unsigned long long>(reports.longestAt[at]));
    }
    std::printf("  items per second of the load %.0f\n",
                loadSeconds > 0 ? static_cast<double>(items) / loadSeconds : 0.0);
    std::printf("  peak memory %ld MB\n", bench::peakRssMb());
    for (const std::string& message : answers.shown)
        std::printf("  message shown: %s\n", message.c_str());
    std::fflush(stdout);

    const ProbeTime probe = RunProbe(file, advance);
    std::printf(
        "velmarq-probe on the same file: %.3f s wall, %.3f s by its own clock, peak %.0f "
        "MB\n",
        probe.wallSeconds, NumberAfter(probe.totals, "seconds"),
        NumberAfter(probe.totals, "peak_rss_kib") / 1024.0);
    std::printf("  %s\n", probe.totals.c_str());
    const double scanToLoad =
        phases.seconds(kDetection) + phases.seconds(kScan) + phases.seconds(kLoad);
    if (probe.wallSeconds > 0)
        std::printf("window's detection, scan and load %.3f s = %.2f times the probe's wall time\n",
                    scanToLoad, scanToLoad / probe.wallSeconds);
    return summaryShown ? 0 : 1;
}
