/*
 * Drives one save through the main window by playing the user, then prints its time and memory. A
 * repeating timer answers each modal dialog while the save command runs, and the result dialog
 * ends the wait once no job is running. Memory is read before, during and after, so the order of
 * those readings matters.
 */
#include "bench/window_file_save.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>

#include "app/save/change_destination_dlg.h"
#include "app/save/save_message_dlgs.h"
#include "app/save/save_msg_eml_dlg.h"
#include "bench/bench_support.h"

namespace velmarq::bench {

namespace {

// Runs the event loop until done() or the time is out.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // done() is asked before the clock, so a condition already met returns true however small
        // the timeout; a condition that is never met makes this a plain wait.
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::uint64_t FilesBelow(const std::filesystem::path& folder) {
    std::uint64_t files = 0;
    std::error_code error;
    // With the error code, a folder that cannot be opened counts as 0, and a failed step ends the
    // walk with the count so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        files += it->is_regular_file() ? 1 : 0;
    return files;
}

}  // namespace

bool SaveFilesThroughWindow(app::CMainFrame& frame, const WindowFileSave& save) {
    frame.state().m_strOutputPath = save.folder / "saved.pst";
    // Read before the reset below, which would otherwise wipe out the listing's peak.
    const long listingPeak = peakRssMb();
    const long before = currentRssMb();
    const bool ownPeak = resetPeakRss();

    // Answers the save's dialogs as they show: the destination (with the format), the question
    // about large files, and the result, whose text is kept.
    bool ended = false;
    std::string result;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* destination = qobject_cast<app::CChangeDestinationPathDlg*>(modal)) {
            // With no button for the format, the dialog's own choice stands.
            if (QRadioButton* radio = destination->formatButton(save.format))
                radio->click();
            destination->okButton()->click();
        } else if (auto* oversize = qobject_cast<app::COversizePSTMsgDlg*>(modal)) {
            oversize->continueButton()->click();
        } else if (auto* mail = qobject_cast<app::CSaveMsgEmlDlg*>(modal)) {
            // The dialog shows before the save is over; later ticks look again until it has
            // finished.
            if (!mail->finished())
                return;
            result = mail->resultText()->text().toStdString();
            ended = true;
            mail->close();
        }
    });
    // Started before the command, so that dialogs running their own event loop inside that call
    // are answered too.
    driver.start();
    const auto start = Clock::now();
    frame.OnSaveRepairedFile();
    const bool done = ProcessEventsUntil([&] { return ended && frame.jobs().RunningCount() == 0; },
                                         60 * 60 * 1000);
    const double saveSeconds = seconds(start);
    driver.stop();
    // The reset peak is in KiB: 307200 becomes 300 MB. Without a reset, the peak covers the whole
    // process, listing included.
    const long savePeak = ownPeak ? peakRssSinceResetKib() / 1024 : peakRssMb();

    // What stays once the save has ended, after the event loop has run a little.
    ProcessEventsUntil([] { return false; }, 1000);
    const long after = currentRssMb();
    // Files already in the folder before the save are counted too.
    std::printf("  save as files through the window: %s in %.2f s, %llu files\n",
                done ? "ended" : "did not end", saveSeconds,
                static_cast<unsigned long long>(FilesBelow(save.folder)));
    std::printf(
        "  memory: %ld MB before the save (listing's peak %ld MB), save's peak %ld MB%s, "
        "%ld MB a second after its end (goal: peak under 300 MB, memory given back)\n",
        before, listingPeak, savePeak, ownPeak ? "" : " (the process's)", after);
    std::printf("  result: %s\n", result.c_str());
    return done;
}

}  // namespace velmarq::bench
