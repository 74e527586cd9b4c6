// Stop through the real frame. The save of the mailbox is held at a report of its sink: Stop and
// Cancel let it complete, and a job that ends while the question is open closes it and stops
// nothing, neither this save nor the next. The one-mail save's dialog closed while its job runs,
// with the job held before it decodes the mail: the stop question is tied to the job, OK stops the
// save and the result says nothing was saved, Cancel lets it finish, and a job that ends while the
// question is open closes it and leaves no stop request behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/common/res_text.h"
#include "app/save/save_pst_file_dlg.h"
#include "tests/app/save/save_driver.h"
#include "tests/app/save/save_scan_fixture.h"
#include "tests/support/fixtures.h"

namespace velmarq::testing {
namespace {

namespace fs = std::filesystem;
using app::kAnswerNo;
using app::kAnswerYes;

class OneMailStopTest : public SaveScanFixture {
  public:
    void SetUp() override {
        SaveScanFixture::SetUp();
        // Armed after the scan: only the one-mail save's decoding is held.
        wrapRepairDecoder = [this](engine::NodeDecoding& real) {
            return m_gate ? GatedDecoding(m_gate)(real) : nullptr;
        };
        ScanFile(test::fixturePath("unicode/pstsdk-sample1.pst"));
        m_item = FirstMail();
    }

    // Saves the mail with the decoder held; `whileHeld` runs on the waiting dialog.
    void SaveHeld(const std::function<void(app::CSaveMsgEmlDlg&)>& whileHeld) {
        m_gate = std::make_shared<JobGate>(1);
        driver.onWaiting = [&](app::CSaveMsgEmlDlg& dialog) {
            ASSERT_TRUE(ProcessEventsUntil([&] { return m_gate->IsHeld(); }));
            whileHeld(dialog);
        };
        asked = messages.scripted.asked().size();
        frame->SaveSelectedItemAs(&m_item, engine::SAVE_ONE_EML);
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
        m_gate.reset();
    }

    std::shared_ptr<JobGate> gate() const { return m_gate; }

    SaveDriver driver;

  private:
    std::shared_ptr<JobGate> m_gate;
    app::ItemSummaryRecord m_item;
};

TEST_F(OneMailStopTest, OkStopsTheSaveAndTheResultSaysNothingWasSaved) {
    const fs::path place = out.path() / "stopped";
    fs::create_directory(place);
    state().m_strOutputPath = place / "x.pst";
    messages.scripted.script({kAnswerYes});
    QString notice;
    SaveHeld([&](app::CSaveMsgEmlDlg& dialog) {
        dialog.close();
        notice = dialog.waitText()->text();
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();  // a second close while stopping asks nothing more
        gate()->Release();
    });
    EXPECT_EQ(notice, QStringLiteral("Wait while stopping process..."));
    ASSERT_EQ(NewMessages(), std::vector<QString>{app::ResText(128)});
    const auto& question = messages.scripted.asked().back();
    EXPECT_NE(question.tiedJob, app::kNoTiedJob);
    EXPECT_EQ(question.iconKind, app::kMessageQuestion);
    EXPECT_EQ(messages.scripted.closedFor().back(), question.tiedJob);
    EXPECT_EQ(driver.mailResults, std::vector<QString>{app::ResText(20046)});
    EXPECT_EQ(driver.linkShown, std::vector<bool>{false});
    EXPECT_TRUE(Tree(place).empty());
    EXPECT_FALSE(state().m_bWorkerBusy);
    EXPECT_EQ(state().m_nSaveFormat, -1);
}

TEST_F(OneMailStopTest, CancelLetsTheSaveFinish) {
    messages.scripted.script({kAnswerNo});
    SaveHeld([&](app::CSaveMsgEmlDlg& dialog) {
        dialog.close();
        EXPECT_EQ(dialog.waitText()->text(), QStringLiteral("Please wait while saving message..."));
        gate()->Release();
    });
    EXPECT_EQ(NewMessages(), std::vector<QString>{app::ResText(128)});
    ExpectSavedInTheirFolders(driver.mailResults, 1);
    EXPECT_EQ(driver.linkShown, std::vector<bool>{true});
    EXPECT_EQ(Tree(out.path() / "repaired {13_12_2026_7_8_9}").size(), 1u);
}

TEST_F(OneMailStopTest, TheJobEndingUnderTheQuestionClosesItAndLeavesNoStopRequest) {
    // The user answers OK only after the job has ended: nothing is stopped.
    messages.scripted.script({kAnswerYes});
    messages.whileOpen = [&] {
        gate()->Release();
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    };
    QString notice;
    SaveHeld([&](app::CSaveMsgEmlDlg& dialog) {
        dialog.close();
        notice = dialog.waitText()->text();
    });
    ASSERT_EQ(NewMessages(), std::vector<QString>{app::ResText(128)});
    const std::uint64_t job = messages.scripted.asked().back().tiedJob;
    const auto& closed = messages.scripted.closedFor();
    EXPECT_NE(std::find(closed.begin(), closed.end(), job), closed.end());
    EXPECT_NE(notice, QStringLiteral("Wait while stopping process..."));
    ExpectSavedInTheirFolders(driver.mailResults, 1);

    // The next save runs through: no stop request was left for it.
    SaveHeld([&](app::CSaveMsgEmlDlg&) { gate()->Release(); });
    ExpectSavedInTheirFolders(driver.mailResults, 2);
    EXPECT_EQ(Tree(out.path() / "repaired {13_12_2026_7_8_9}").size(), 2u);
}

class PstStopTest : public SaveScanFixture {
  public:
    void SetUp() override {
        SaveScanFixture::SetUp();
        ScanFile(test::fixturePath("unicode/pstsdk-sample1.pst"));
    }

    // Saves as PST with the job held at its third report; `whileHeld` runs on the progress dialog.
    void SaveHeld(const std::function<void(app::CSavePstFileDlg&)>& whileHeld) {
        m_gate = HoldSaveAt(3);
        driver.onProgress = [&](app::CSavePstFileDlg& dialog) {
            ASSERT_TRUE(ProcessEventsUntil([&] { return m_gate->IsHeld(); }));
            whileHeld(dialog);
        };
        CheckAll();
        asked = messages.scripted.asked().size();
        Save();
    }

    void ExpectSavedWhole(std::size_t results) {
        ASSERT_EQ(driver.pstResults.size(), results);
        EXPECT_TRUE(
            driver.pstResults.back().startsWith(QStringLiteral("Repaired File Saved at : ")))
            << driver.pstResults.back().toStdString();
        EXPECT_FALSE(driver.pstResults.back().contains(app::ResText(20045)));
    }

    std::shared_ptr<JobGate> gate() const { return m_gate; }

    SaveDriver driver;

  private:
    std::shared_ptr<JobGate> m_gate;
};

TEST_F(PstStopTest, CancelLetsTheSaveComplete) {
    messages.scripted.script({kAnswerNo});
    QString folderText;
    SaveHeld([&](app::CSavePstFileDlg& dialog) {
        dialog.stopButton()->click();
        folderText = dialog.folderText()->text();
        EXPECT_TRUE(dialog.isVisible());
        gate()->Release();
    });
    EXPECT_EQ(NewMessages(), std::vector<QString>{app::ResText(128)});
    EXPECT_NE(folderText, QStringLiteral("Wait while stopping process..."));
    ExpectSavedWhole(1);
}

TEST_F(PstStopTest, TheJobEndingUnderTheQuestionClosesItAndStopsNothing) {
    // The user answers OK only after the job has ended: nothing is stopped.
    messages.scripted.script({kAnswerYes});
    messages.whileOpen = [&] {
        gate()->Release();
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    };
    SaveHeld([&](app::CSavePstFileDlg& dialog) { dialog.stopButton()->click(); });
    ASSERT_EQ(NewMessages(), std::vector<QString>{app::ResText(128)});
    const std::uint64_t job = messages.scripted.asked().back().tiedJob;
    EXPECT_NE(job, app::kNoTiedJob);
    const auto& closed = messages.scripted.closedFor();
    EXPECT_NE(std::find(closed.begin(), closed.end(), job), closed.end());
    ExpectSavedWhole(1);

    // The next save runs through: no stop request was left for it.
    SaveHeld([&](app::CSavePstFileDlg&) { gate()->Release(); });
    EXPECT_TRUE(NewMessages().empty());
    ExpectSavedWhole(2);
}

}  // namespace
}  // namespace velmarq::testing
