// A main frame made with recording windows, a scripted message service, a private temporary root
// and a recorded quit, for the frame's tests.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/shell/main_frame.h"
#include "tests/app/shell/main_frame_fakes.h"
#include "tests/support/gui_call_fixture.h"
#include "tests/support/scripted_message_service.h"

namespace velmarq::testing {

// A message service that may run something while a question is open, as the user's thinking
// time would allow, and then answers from its script.
class TimedMessageService final : public app::IMessageService {
  public:
    int ask(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
            std::uint64_t tiedJob, int defaultAnswer) override {
        if (whileOpen) {
            auto run = std::move(whileOpen);
            whileOpen = nullptr;
            run();
        }
        return scripted.ask(text, iconKind, okOnly, yesNoCaptions, tiedJob, defaultAnswer);
    }
    void CloseQuestionsOf(std::uint64_t jobId) override { scripted.CloseQuestionsOf(jobId); }

    ScriptedMessageService scripted;
    std::function<void()> whileOpen;
};

// Runs the event loop until `done` or a few seconds (or the milliseconds given) passed.
inline bool ProcessEventsUntil(const std::function<bool()>& done, qint64 timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The options of a frame made with the real windows outside the fixture: its questions asked of
// `messages`, its temporary folder under `temp`, its quit ignored.
inline app::MainFrameOptions StandaloneFrameOptions(app::IMessageService& messages,
                                                    const QTemporaryDir& temp) {
    app::MainFrameOptions options;
    options.messages = &messages;
    options.tempRoot = std::filesystem::path(temp.path().toStdString());
    options.quit = [](int) {};
    return options;
}

class MainFrameTest : public GuiCallFixture {
  public:
    void SetUp() override {
        GuiCallFixture::SetUp();
        auto& registry = app::CFrameWindowRegistry::instance();
        registry.Clear();
        for (int id = 0; id < app::kFrameWindowCount; ++id)
            registry.Register(id, [this, id](app::IViewFrame&) { return new FakeView(log, id); });
        registry.RegisterNavigationPane([this](app::IViewFrame&) {
            auto* pane = new FakeNavigationPane(log);
            navigation = pane;
            return pane;
        });
        app::SetFrameSplitterFactory([this] {
            auto* made = new FakeSplitter;
            splitter = made;
            return made;
        });
    }

    void TearDown() override {
        // A job's thread must not outlive the frame into the end of the test program, where it
        // would meet what the exit has already freed.
        if (frame && !ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }, 60000))
            ADD_FAILURE() << "a job of the frame was still running a minute after the test";
        frame.reset();
        app::CFrameWindowRegistry::instance().Clear();
        app::SetFrameSplitterFactory(nullptr);
        GuiCallFixture::TearDown();
    }

    app::CMainFrame& Make() {
        app::MainFrameOptions options;
        options.messages = &messages;
        options.tempRoot = std::filesystem::path(temp.path().toStdString());
        options.quit = [this](int code) { quitCodes.push_back(code); };
        options.chooseSourceFile = [this](QWidget*) { return chosenFile; };
        options.findSourceFile = [this](QWidget*) { return foundFile; };
        options.showSummary = [this](bool advanceScan, bool stopped, std::uint64_t notRead) {
            summaries.push_back(advanceScan);
            stoppedSummaries.push_back(stopped);
            notReadSummaries.push_back(notRead);
        };
        options.wrapReadPassObserver = wrapReadPassObserver;
        options.wrapDetectionObserver = wrapDetectionObserver;
        options.wrapRepairDecoder = wrapRepairDecoder;
        options.wrapEngineSink = wrapEngineSink;
        options.saveHousekeeping = saveHousekeeping;
        options.chooseSaveFolder = chooseSaveFolder;
        options.saveClock = saveClock;
        options.wrapSaveOutput = wrapSaveOutput;
        options.saveWorkers = saveWorkers;
        options.openUrl = [this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return desktopOpens;
        };
        frame = std::make_unique<app::CMainFrame>(*app::CVelmarqApp::instance(), options);
        EXPECT_TRUE(frame->Create());
        return *frame;
    }

    app::RecoveryState& state() { return frame->state(); }

    // The first mail row filed, or null.
    const app::MailItemSummary* FirstMailRow() const {
        for (const auto& folder : frame->state().folders())
            if (const auto* rows = std::get_if<app::MailChain>(&folder.pItems))
                for (const auto& row : *rows)
                    if (row.nKind == 1)
                        return &row;
        return nullptr;
    }

    QTemporaryDir temp;
    FrameLog log;
    TimedMessageService messages;
    FakeSplitter* splitter = nullptr;
    FakeNavigationPane* navigation = nullptr;
    std::vector<int> quitCodes;
    std::vector<std::string> opened;
    // What the desktop answers to the files and addresses handed to it.
    bool desktopOpens = true;
    // What the file dialog and the search give the selection dialog.
    QString chosenFile;
    std::optional<QString> foundFile;
    // The summaries shown at the ends of repairs: true after an "Advance Scan".
    std::vector<bool> summaries;
    // The items each of them said could not be read.
    std::vector<std::uint64_t> notReadSummaries;
    // For each of them: true when it told of a stopped load.
    std::vector<bool> stoppedSummaries;
    // Put in front of the jobs' reports and decoder, to hold them (see job_gates.h).
    decltype(app::MainFrameOptions::wrapReadPassObserver) wrapReadPassObserver;
    decltype(app::MainFrameOptions::wrapDetectionObserver) wrapDetectionObserver;
    engine::NodeDecodingWrapper wrapRepairDecoder;
    decltype(app::MainFrameOptions::wrapEngineSink) wrapEngineSink;
    // The save's seams: its checks, its folder browser, its clock and its output.
    app::ISaveHousekeeping* saveHousekeeping = nullptr;
    decltype(app::MainFrameOptions::chooseSaveFolder) chooseSaveFolder;
    decltype(app::MainFrameOptions::saveClock) saveClock;
    store::OutputWrap wrapSaveOutput;
    unsigned saveWorkers = 0;
    std::unique_ptr<app::CMainFrame> frame;
};

}  // namespace velmarq::testing
