// Times the open-and-scan road through the real main window, offscreen, against velmarq-probe on
// the same file. Each run of the window is a fresh process of this program (--one-window): the
// open command (or the "Advance Scan") is driven through the frame's seams, and a 10 ms timer on
// the GUI thread records the longest gap between its ticks in each phase: the format detection
// (from Start to the detection dialog's end), the scan (to the read pass's end slot), the tree
// load (from the load job's start to the engine's end report) and the rest until the summary
// shows. Such a run prints each phase's seconds and longest gap, the items found, the engine's
// reports and the calls the load handed to the GUI thread, the items per second and the peak
// memory.
//
// The runs of the window and of the probe alternate (window first, then probe first, ...), and
// the end gives the medians: the listing (detection, scan and load) of the window against the
// probe's, phase by phase, and the longest event-loop gap during the listing.
//
//   velmarq_bench_window_scan FILE [--advance] [--runs N]     (N runs of each, 3 by default)
//   velmarq_bench_window_scan FILE [--advance] --save msg|eml FOLDER
//
// With --save, one run of the window lists the file, then saves every mail as MSG or EML files
// into FOLDER through the window's save command, and prints the save's time and memory.
//
// Exits 0 when every run showed its summary, 1 when one did not (the file could not be scanned),
// 2 on a usage error.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/common/message_service.h"
#include "app/common/start_stop_dlg.h"
#include "app/jobs/gui_call.h"
#include "app/shell/main_frame.h"
#include "app/shell/traverse_pst_file.h"
#include "app/shell/velmarq_app.h"
#include "bench/bench_support.h"
#include "bench/window_file_save.h"
#include "engine/core/save_job.h"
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

// One listing's times: detection, scan, load; -1 where it was not measured.
struct Listing {
    std::array<double, 3> phaseSeconds{-1, -1, -1};
    double wallSeconds = -1;      // the probe's whole process
    double longestGapMs = -1;     // the window's, over detection, scan and load
    double longestGapCpuMs = -1;  // the GUI thread's own processor time within that gap
    bool summaryShown = false;
    double listingSeconds() const { return phaseSeconds[0] + phaseSeconds[1] + phaseSeconds[2]; }
};

// The line a run of the window ends with, for the run that started it.
constexpr const char* kWindowResultTag = "window-listing-result";

// The number after "key": in a line, or -1.
double NumberAfter(std::string_view line, std::string_view key) {
    const std::string pattern = "\"" + std::string(key) + "\":";
    const auto at = line.find(pattern);
    return at == std::string::npos
               ? -1.0
               : std::atof(std::string(line.substr(at + pattern.size())).c_str());
}

QString SiblingProgram(const char* name) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/") + QString::fromUtf8(name);
}

QStringList ScanArguments(const std::string& file, bool advance) {
    QStringList arguments{QString::fromStdString(file)};
    if (advance)
        arguments << QStringLiteral("--advance");
    return arguments;
}

std::string CommandText(const QString& program, const QStringList& arguments) {
    return (QStringList{program} + arguments).join(QLatin1Char(' ')).toStdString();
}

// velmarq-probe (built beside this program) on the same file and scan; its last line holds its
// totals with the seconds of each phase.
Listing RunProbe(const std::string& file, bool advance) {
    Listing probe;
    QProcess process;
    const auto start = Clock::now();
    process.start(SiblingProgram("velmarq-probe"), ScanArguments(file, advance));
    if (!process.waitForFinished(-1))
        return probe;
    probe.wallSeconds = bench::seconds(start);
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    const std::string totals = lines.isEmpty() ? std::string() : lines.back().toStdString();
    const auto phases = totals.find("\"phase_seconds\"");
    if (phases == std::string::npos)
        return probe;
    const std::string_view from = std::string_view(totals).substr(phases);
    probe.phaseSeconds = {NumberAfter(from, "detection"), NumberAfter(from, "scan"),
                          NumberAfter(from, "load")};
    probe.summaryShown = process.exitCode() == 0;
    std::printf("  probe: %s\n", totals.c_str());
    return probe;
}

// This program again, for one run of the window; its report is passed on, and its last line read.
Listing RunWindow(const std::string& file, bool advance) {
    Listing window;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments = ScanArguments(file, advance);
    arguments << QStringLiteral("--one-window");
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(-1))
        return window;
    const QByteArray output = process.readAllStandardOutput();
    std::fwrite(output.constData(), 1, static_cast<std::size_t>(output.size()), stdout);
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith(kWindowResultTag))
            continue;
        double detection = -1, scan = -1, load = -1, gap = -1, gapCpu = -1;
        int shown = 0;
        if (std::sscanf(line.constData() + std::strlen(kWindowResultTag), "%lf %lf %lf %lf %lf %d",
                        &detection, &scan, &load, &gap, &gapCpu, &shown) == 6) {
            window.phaseSeconds = {detection, scan, load};
            window.longestGapMs = gap;
            window.longestGapCpuMs = gapCpu;
            window.summaryShown = shown != 0 && process.exitCode() == 0;
        }
    }
    return window;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

template <class Of>
double MedianOf(const std::vector<Listing>& runs, Of&& of) {
    std::vector<double> values;
    for (const Listing& run : runs)
        values.push_back(of(run));
    return Median(std::move(values));
}

// The runs of the window and of the probe, alternated, and their medians.
int CompareWithProbe(int argc, char** argv, const std::string& file, bool advance, int runs) {
    QCoreApplication application(argc, argv);
    std::printf("window:  %s\n",
                CommandText(application.applicationFilePath(),
                            ScanArguments(file, advance) << QStringLiteral("--one-window"))
                    .c_str());
    std::printf("probe:   %s\n",
                CommandText(SiblingProgram("velmarq-probe"), ScanArguments(file, advance)).c_str());
    std::printf("%d runs of each, alternated (window first in odd runs, probe first in even)\n",
                runs);
    std::fflush(stdout);
    std::vector<Listing> windows, probes;
    for (int run = 0; run < runs; ++run) {
        std::printf("--- run %d\n", run + 1);
        std::fflush(stdout);
        if (run % 2 == 0) {
            windows.push_back(RunWindow(file, advance));
            probes.push_back(RunProbe(file, advance));
        } else {
            probes.push_back(RunProbe(file, advance));
            windows.push_back(RunWindow(file, advance));
        }
        std::fflush(stdout);
    }
    bool allShown = true;
    std::printf("--- listing (detection, scan, load), seconds per run: window / probe\n");
    for (int run = 0; run < runs; ++run) {
        const Listing& window = windows[static_cast<std::size_t>(run)];
        const Listing& probe = probes[static_cast<std::size_t>(run)];
        allShown = allShown && window.summaryShown && probe.summaryShown;
        std::printf(
            "  run %d: window %.3f (%.3f + %.3f + %.3f), longest gap %.1f ms (GUI CPU %.1f ms); "
            "probe %.3f (%.3f + %.3f + %.3f), %.3f s wall\n",
            run + 1, window.listingSeconds(), window.phaseSeconds[0], window.phaseSeconds[1],
            window.phaseSeconds[2], window.longestGapMs, window.longestGapCpuMs,
            probe.listingSeconds(), probe.phaseSeconds[0], probe.phaseSeconds[1],
            probe.phaseSeconds[2], probe.wallSeconds);
    }
    const double windowListing =
        MedianOf(windows, [](const Listing& l) { return l.listingSeconds(); });
    const double probeListing =
        MedianOf(probes, [](const Listing& l) { return l.listingSeconds(); });
    std::printf("medians of %d: \n", runs);
    for (std::size_t phase = 0; phase < 3; ++phase)
        std::printf("  %-10s window %.3f s, probe %.3f s\n", kPhaseNames[phase],
                    MedianOf(windows, [phase](const Listing& l) { return l.phaseSeconds[phase]; }),
                    MedianOf(probes, [phase](const Listing& l) { return l.phaseSeconds[phase]; }));
    std::printf(
        "  listing    window %.3f s, probe %.3f s: %.2f times the probe's (goal: 1.3 at most)\n",
        windowListing, probeListing, probeListing > 0 ? windowListing / probeListing : 0.0);
    double longestGap = 0;
    for (const Listing& window : windows)
        longestGap = std::max(longestGap, window.longestGapMs);
    std::printf(
        "  longest event-loop gap during the window's listing: median %.1f ms, longest of all "
        "runs %.1f ms (goal: 100 at most)\n",
        MedianOf(windows, [](const Listing& l) { return l.longestGapMs; }), longestGap);
    return allShown ? 0 : 1;
}

// One run of the window, its report printed, then its result line for the comparing run.
int RunWindowOnce(int argc, char** argv, const std::string& file, bool advance,
                  const bench::WindowFileSave* save) {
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
    options.showSummary = [&](bool, bool, std::uint64_t) {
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

    double longestGapMs = 0, longestGapCpuMs = 0;
    for (int phase = kDetection; phase <= kLoad; ++phase) {
        if (gaps.longestMs(phase) > longestGapMs) {
            longestGapMs = gaps.longestMs(phase);
            longestGapCpuMs = gaps.longestCpuMs(phase);
        }
    }
    std::printf("%s %.3f %.3f %.3f %.1f %.1f %d\n", kWindowResultTag, phases.seconds(kDetection),
                phases.seconds(kScan), phases.seconds(kLoad), longestGapMs, longestGapCpuMs,
                summaryShown ? 1 : 0);
    if (save && summaryShown && !bench::SaveFilesThroughWindow(frame, *save))
        return 1;
    return summaryShown ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    bool advance = false;
    bool oneWindow = false;
    bench::WindowFileSave save;
    int runs = 3;
    bool known = true;
    for (int i = 1; i < argc && known; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--advance")
            advance = true;
        else if (arg == "--one-window")
            oneWindow = true;
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--save" && i + 2 < argc) {
            const std::string_view format = argv[++i];
            save.format = format == "msg"   ? engine::SAVE_ALL_MSG
                          : format == "eml" ? engine::SAVE_ALL_EML
                                            : -1;
            save.folder = argv[++i];
            known = save.format >= 0 && std::filesystem::is_directory(save.folder);
        } else if (!arg.starts_with("--") && file.empty())
            file = arg;
        else
            known = false;
    }
    if (!known || runs < 1 || file.empty() || !std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr,
                     "usage: velmarq_bench_window_scan FILE [--advance] [--runs N]\n"
                     "       velmarq_bench_window_scan FILE [--advance] --save msg|eml FOLDER\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A save is measured in one run of the window, after its listing.
    if (!save.folder.empty())
        return RunWindowOnce(argc, argv, file, advance, &save);
    return oneWindow ? RunWindowOnce(argc, argv, file, advance, nullptr)
                     : CompareWithProbe(argc, argv, file, advance, runs);
}
