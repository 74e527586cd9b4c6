// Saving through the real frame after a real scan: the command's checks and their messages, the
// save as PST and as files with the result each job reports, one mail from a view's Save As,
// Stop in the middle of a save, and output failures planted through the frame's output wrapper.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <QDir>

#include <fstream>

#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/filing/item_summary_record.h"
#include "app/save/change_destination_dlg.h"
#include "app/save/save_housekeeping.h"
#include "app/save/save_message_dlgs.h"
#include "app/save/save_msg_eml_dlg.h"
#include "app/save/save_pst_file_dlg.h"
#include "app/shell/traverse_pst_file.h"
#include "tests/app/jobs/gated_engine_sink.h"
#include "tests/app/save/save_driver.h"
#include "tests/app/save/save_scan_fixture.h"
#include "tests/app/scan/selection_scan.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/failing_sink.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_gates.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temp_dir.h"

namespace velmarq::testing {
namespace {

namespace fs = std::filesystem;
using app::kAnswerYes;

// Checks that can be made to fail one at a time, counting the calls.
class RecordingHousekeeping final : public app::ISaveHousekeeping {
  public:
    bool IsOutlookRunning() override {
        ++calls;
        return outlookRunning;
    }
    bool CheckOutlookVersion(app::RecoveryState& state) override {
        ++calls;
        state.m_bUnicodeOutput = !ansi;
        return !versionFails;
    }
    app::MapiLibraryCheck CheckMapiLibrary() override {
        ++calls;
        return mapi;
    }
    void DeleteTempProfile(app::RecoveryState&) override {}
    void CloseRunningOutlook() override {}

    int calls = 0;
    bool outlookRunning = false;
    bool versionFails = false;
    bool ansi = false;
    app::MapiLibraryCheck mapi = app::MapiLibraryCheck::Available;
};

// The frame's seams for the engine's reports and the output are the test's own here.
class SaveFrameTest : public SaveScanFixture {
  public:
    void ScanFixture(const char* fixture) { ScanFileChecking(test::fixturePath(fixture), checks); }

    std::vector<fs::path> Entries(const fs::path& folder) const {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder))
            entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    void ExpectIdle() {
        EXPECT_FALSE(state().m_bSaveJobRunning);
        EXPECT_FALSE(state().m_bWorkerBusy);
        EXPECT_FALSE(state().m_bScanRunning);
        EXPECT_EQ(state().m_nSaveFormat, -1);
        EXPECT_TRUE(frame->command(32784)->isEnabled());
    }

    RecordingHousekeeping checks;
};

constexpr const char* kSample = "unicode/pstsdk-sample1.pst";

TEST_F(SaveFrameTest, APstSaveNamesTheFileItWroteAndANewNameNextTime) {
    ScanFixture(kSample);
    const fs::path older = out.path() / "pstsdk-sample1 Repaired.pst";
    std::ofstream(older) << "an earlier save";
    SaveDriver driver;
    Save();
    ExpectIdle();
    const fs::path written = out.path() / "pstsdk-sample1 Repaired1.pst";
    ASSERT_TRUE(fs::is_regular_file(written));
    ASSERT_EQ(driver.pstResults.size(), 1u);
    EXPECT_TRUE(driver.pstResults[0].startsWith(QStringLiteral("Repaired File Saved at : \n\n") +
                                                QString::fromStdString(written.string())));
    EXPECT_TRUE(driver.pstResults[0].contains(QStringLiteral("Repaired File Size : ")));
    EXPECT_FALSE(driver.pstResults[0].contains(QStringLiteral("Repaired.pst ")));
    EXPECT_EQ(state().m_strOutputPath, written);
    // The older file is untouched.
    std::ifstream olderIn(older);
    std::string olderText((std::istreambuf_iterator<char>(olderIn)), {});
    EXPECT_EQ(olderText, "an earlier save");
    // The whole tree is unchecked now: the next save asks for folders again.
    Save();
    EXPECT_EQ(NewMessages(),
              std::vector<QString>{QStringLiteral("Please select a folder to save.")});
    EXPECT_EQ(driver.progressDialogs, 1);
}

TEST_F(SaveFrameTest, AllMailAsFilesEndsInTheDoneOnlyDialogWithTheLink) {
    ScanFixture(kSample);
    SaveDriver driver;
    driver.format = engine::SAVE_ALL_EML;
    driver.clickLink = true;
    Save();
    ExpectIdle();
    const fs::path dated = out.path() / "repaired {13_12_2026_7_8_9}";
    ASSERT_TRUE(fs::is_directory(dated));
    ASSERT_EQ(driver.mailResults.size(), 1u);
    // Every file in the dated folder is counted.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dated))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_GT(files, 0u);
    EXPECT_EQ(driver.mailResults[0],
              QStringLiteral("Message saved successfully.\nMessages saved: ") +
                  QString::number(files) + QStringLiteral("\nSaved in the folder: ") +
                  QString::fromStdString(dated.string()));
    EXPECT_EQ(driver.linkShown, std::vector<bool>{true});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0],
              QUrl::fromLocalFile(QString::fromStdString(dated.string())).toString().toStdString());
    EXPECT_EQ(state().m_strRepairedFolder, dated);
}

// The link says why the folder did not show: gone from where the save put it, or nothing on the
// desktop shows folders; the dialog stays with the reason and the folder.
TEST_F(SaveFrameTest, TheLinkSaysWhyTheSavedFolderDidNotShow) {
    struct Case {
        const char* name;
        bool removeFolder;
        bool desktopOpens;
        int reason;  // 0: opened, the dialog closed
        std::size_t urlsHanded;
    };
    const Case cases[] = {
        {"shown", false, true, 0, 1},
        {"moved away after the save", true, true, 20095, 0},
        {"no program shows folders", false, false, 20091, 1},
    };
    ScanFixture(kSample);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dated = out.path() / "repaired {13_12_2026_7_8_9}";
        fs::remove_all(dated);
        state().m_strOutputPath = out.path() / "chosen.pst";
        opened.clear();
        desktopOpens = c.desktopOpens;
        SaveDriver driver;
        driver.format = engine::SAVE_ALL_EML;
        driver.clickLink = true;
        driver.beforeLink = [&] {
            if (c.removeFolder)
                fs::rename(dated, out.path() / "moved");
        };
        CheckAll();
        Save();
        ExpectIdle();
        EXPECT_EQ(opened.size(), c.urlsHanded);
        const QString folder = QString::fromStdString(dated.string());
        if (c.reason == 0) {
            EXPECT_EQ(driver.mailResults.size(), 1u);
            continue;
        }
        // The dialog stayed: shown again with the reason, and the link gone.
        ASSERT_EQ(driver.mailResults.size(), 2u);
        EXPECT_EQ(driver.linkShown, (std::vector<bool>{true, false}));
        EXPECT_EQ(
            driver.mailResults[1].toStdString(),
            (driver.mailResults[0] + QStringLiteral("\n\n") + app::ResTextWith(c.reason, folder))
                .toStdString());
        fs::remove_all(out.path() / "moved");
    }
}

TEST_F(SaveFrameTest, OneMailIsSavedIntoItsOwnDatedFolderAndTwoSavesKeepTwoFiles) {
    ScanFixture(kSample);
    const app::MailItemSummary* row = FirstMailRow();
    ASSERT_NE(row, nullptr);
    app::ItemSummaryRecord item;
    item.nItemRef = row->nItemRef;
    SaveDriver driver;
    driver.clickLink = true;
    for (int i = 0; i < 2; ++i) {
        frame->SaveSelectedItemAs(&item, engine::SAVE_ONE_EML);
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    }
    ExpectIdle();
    const fs::path dated = out.path() / "repaired {13_12_2026_7_8_9}";
    ASSERT_TRUE(fs::is_directory(dated));
    EXPECT_EQ(Entries(dated).size(), 2u);
    ExpectSavedInTheirFolders(driver.mailResults, 2);
    EXPECT_EQ(opened.size(), 2u);

    // A null item does nothing, not even the checks.
    const int before = checks.calls;
    frame->SaveSelectedItemAs(nullptr, engine::SAVE_ONE_MSG);
    EXPECT_EQ(checks.calls, before);

    // A stale handle is a failure with its reason, never a success.
    app::ItemSummaryRecord stale;
    frame->SaveSelectedItemAs(&stale, engine::SAVE_ONE_EML);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    ASSERT_EQ(driver.mailResults.size(), 3u);
    EXPECT_EQ(driver.mailResults[2],
              QStringLiteral("The message could not be saved. ") + app::ResText(20064));
    EXPECT_EQ(driver.linkShown[2], false);
}

TEST_F(SaveFrameTest, TheCommandsChecksEndItWithTheirMessages) {
    ScanFixture(kSample);
    SaveDriver driver;
    driver.closeDestination = true;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<QString> messages;
    };
    const std::vector<Case> cases = {
        {"outlook", [&] { checks.outlookRunning = true; }, {app::ResText(219)}},
        {"version", [&] { checks.versionFails = true; }, {app::ResText(120)}},
        {"profiles",
         [&] { checks.mapi = app::MapiLibraryCheck::ProfilesMissing; },
         {app::ResText(123)}},
        {"session",
         [&] { checks.mapi = app::MapiLibraryCheck::SessionMissing; },
         {app::ResText(124)}},
        {"no kind", [&] { state().m_nPstKind = 0; }, {}},
        {"destination closed", [] {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checks = RecordingHousekeeping();
        const int kind = state().m_nPstKind;
        c.arrange();
        asked = messages.scripted.asked().size();
        Save();
        EXPECT_EQ(NewMessages(), c.messages);
        EXPECT_EQ(driver.progressDialogs, 0);
        EXPECT_EQ(state().m_nDialogResult, -1);
        EXPECT_EQ(state().m_nSaveFormat, -1);
        state().m_nPstKind = kind;
    }
    EXPECT_TRUE(Entries(out.path()).empty());

    // The one-mail save's destination closed: nothing.
    checks = RecordingHousekeeping();
    app::ItemSummaryRecord item;
    item.nItemRef = FirstMailRow()->nItemRef;
    frame->SaveSelectedItemAs(&item, engine::SAVE_ONE_MSG);
    EXPECT_TRUE(driver.mailResults.empty());
    EXPECT_EQ(state().m_nDialogResult, -1);
    EXPECT_EQ(state().m_nSaveFormat, -1);

    // An empty index: silent after a stopped read pass, "No record found." after a complete one.
    driver.closeDestination = false;
    state().m_scanIndexUnicode = std::make_shared<pst::PstScanIndex>(pst::Layout::unicode());
    state().m_bReadPassActive = false;
    asked = messages.scripted.asked().size();
    Save();
    EXPECT_TRUE(NewMessages().empty());
    state().m_bReadPassActive = true;
    Save();
    EXPECT_EQ(NewMessages(), std::vector<QString>{QStringLiteral("No record found.")});
    EXPECT_TRUE(Entries(out.path()).empty());
}

TEST_F(SaveFrameTest, AnAnsiSaveOfALargeSourceAsksAndAbortSavesNothing) {
    ScanFixture(kSample);
    checks.ansi = true;
    // A sparse stand-in of the size that asks; the index of the scan stays what it was.
    const fs::path large = out.path() / "large.pst";
    {
        std::ofstream(large).flush();
        fs::resize_file(large, 2'040'109'466);
    }
    state().m_strSourcePath = large;
    state().m_strOutputPath = out.path() / "place" / "x.pst";
    fs::create_directory(out.path() / "place");
    SaveDriver driver;
    driver.abortOversize = true;
    Save();
    EXPECT_EQ(driver.oversizeQuestions, 1);
    EXPECT_EQ(driver.progressDialogs, 0);
    EXPECT_TRUE(Entries(out.path() / "place").empty());
    ExpectIdle();

    // A source that cannot be read: the file formats do not ask, and the job says it.
    state().m_strSourcePath = out.path() / "gone.pst";
    driver.format = engine::SAVE_ALL_MSG;
    Save();
    ASSERT_EQ(driver.mailResults.size(), 1u);
    EXPECT_EQ(driver.mailResults[0], QStringLiteral("Error in opening file."));
}

TEST_F(SaveFrameTest, AFullDiskFailsThePstSaveAndLeavesNothingUnderItsName) {
    wrapSaveOutput = [](std::unique_ptr<store::OutputSink> inner) {
        return std::unique_ptr<store::OutputSink>(std::make_unique<test::FailingSink>(
            std::move(inner), test::FailingSink::At::Write, 3, ENOSPC));
    };
    ScanFixture(kSample);
    const fs::path older = out.path() / "pstsdk-sample1 Repaired.pst";
    std::ofstream(older) << "an earlier save";
    SaveDriver driver;
    Save();
    ExpectIdle();
    EXPECT_TRUE(driver.pstResults.empty());
    const std::vector<QString> shown = NewMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The repaired file could not be saved. ")))
        << shown[0].toStdString();
    EXPECT_EQ(messages.scripted.asked().back().iconKind, app::kMessageError);
    EXPECT_EQ(Entries(out.path()), std::vector<fs::path>{older});
    // The path keeps the chosen name, not the one the failed job would have used.
    EXPECT_EQ(state().m_strOutputPath, older);
}

TEST_F(SaveFrameTest, StopInTheMiddleKeepsAValidFileAndSaysItWasStopped) {
    auto gate = std::make_shared<JobGate>(3);
    // Armed after the scan: only the save is held.
    auto armed = std::make_shared<bool>(false);
    wrapEngineSink = [gate, armed](std::shared_ptr<engine::EngineSink> inner) {
        if (!*armed)
            return inner;
        return std::shared_ptr<engine::EngineSink>(
            std::make_shared<GatedEngineSink>(gate, std::move(inner)));
    };
    ScanFixture(kSample);
    *armed = true;
    messages.scripted.script({kAnswerYes});
    SaveDriver driver;
    QString notice;
    driver.onProgress = [&](app::CSavePstFileDlg& dialog) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
        dialog.stopButton()->click();
        notice = dialog.folderText()->text();
        gate->Release();
    };
    Save();
    ExpectIdle();
    EXPECT_EQ(notice, QStringLiteral("Wait while stopping process..."));
    ASSERT_EQ(driver.pstResults.size(), 1u);
    EXPECT_TRUE(driver.pstResults[0].startsWith(app::ResText(20045)))
        << driver.pstResults[0].toStdString();
}

// An output that holds the writer before its first write until the gate lets it go.
class HeldOutput final : public store::OutputSink {
  public:
    HeldOutput(std::shared_ptr<JobGate> gate, std::unique_ptr<store::OutputSink> inner)
        : m_gate(std::move(gate)), m_inner(std::move(inner)) {}
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        m_gate->Pass();
        m_inner->writeAt(offset, bytes);
    }
    void sync() override { m_inner->sync(); }
    void commit() override { m_inner->commit(); }
    void discard() noexcept override { m_inner->discard(); }

  private:
    std::shared_ptr<JobGate> m_gate;
    std::unique_ptr<store::OutputSink> m_inner;
};

void Shoot(QWidget* widget, const std::string& name) {
    QApplication::processEvents();
    const QString folder = QStringLiteral(VELMARQ_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(widget->grab().save(folder + "/" + QString::fromStdString(name) + ".png"));
}

// Pictures of the save's dialogs in the real frame, written into the build folder.
TEST_F(SaveFrameTest, Screenshots) {
    auto sinkGate = std::make_shared<JobGate>(4);
    auto outputGate = std::make_shared<JobGate>(1);
    auto armed = std::make_shared<int>(0);  // 1: hold the save's reports, 2: the mail's output
    wrapEngineSink = [sinkGate, armed](std::shared_ptr<engine::EngineSink> inner) {
        if (*armed != 1)
            return inner;
        return std::shared_ptr<engine::EngineSink>(
            std::make_shared<GatedEngineSink>(sinkGate, std::move(inner)));
    };
    wrapSaveOutput = [outputGate, armed](std::unique_ptr<store::OutputSink> inner) {
        if (*armed != 2)
            return inner;
        return std::unique_ptr<store::OutputSink>(
            std::make_unique<HeldOutput>(outputGate, std::move(inner)));
    };
    ScanFixture(kSample);
    SaveDriver driver;
    driver.shoot = [](QWidget* widget, const char* name) { Shoot(widget, name); };
    driver.onProgress = [&](app::CSavePstFileDlg& dialog) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return sinkGate->IsHeld(); }));
        Shoot(&dialog, "save_progress");
        sinkGate->Release();
    };
    *armed = 1;
    Save();
    ASSERT_EQ(driver.pstResults.size(), 1u);

    // One mail, held before its file is written.
    *armed = 2;
    app::ItemSummaryRecord item;
    item.nItemRef = FirstMailRow()->nItemRef;
    driver.onWaiting = [&](app::CSaveMsgEmlDlg& dialog) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return outputGate->IsHeld(); }));
        Shoot(&dialog, "save_message_waiting");
        outputGate->Release();
    };
    frame->SaveSelectedItemAs(&item, engine::SAVE_ONE_MSG);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));

    // A save as files whose dated folder cannot be made: a file holds its name.
    *armed = 0;
    const fs::path blocked = out.path() / "blocked";
    fs::create_directory(blocked);
    std::ofstream(blocked / "repaired {13_12_2026_7_8_9}") << "in the way";
    state().m_strOutputPath = blocked / "x.pst";
    const_cast<app::IFolderTree*>(frame->folderTree())->ToggleCheck(state().m_hTreeRoot);
    driver.format = engine::SAVE_ALL_EML;
    driver.onProgress = nullptr;
    Save();
    ASSERT_EQ(driver.mailResults.size(), 2u);
    EXPECT_TRUE(driver.mailResults[1].startsWith(
        QStringLiteral("The messages could not be saved. ") + app::ResText(20053)))
        << driver.mailResults[1].toStdString();
    EXPECT_EQ(Entries(blocked).size(), 1u);
}

}  // namespace
}  // namespace velmarq::testing
