// Loading one selected row for the reading pane: a mail through the item job, another kind's
// text at once, and nothing for a row the index no longer knows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>

#include "app/shell/traverse_pst_file.h"
#include "app/windows/item_show.h"
#include "tests/app/scan/selection_scan.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/modal_driver.h"

namespace velmarq::testing {
namespace {

class FakeReadingPane final : public QWidget, public app::IItemShow {
  public:
    void ShowMailItem(const engine::ItemContentRecord& content) override {
        shown.push_back(content.strSubject.empty() ? content.strText : content.strSubject);
    }
    void ShowAppointment(const engine::AppointmentPreviewRecord&) override {}
    void ShowTaskJournal(const engine::JournalTaskPreviewRecord&) override {}
    void ClearItem() override { ++cleared; }

    std::vector<std::string> shown;
    int cleared = 0;
};

class SelectedItemTest : public MainFrameTest {
  public:
    // A frame after the repair of a real file, with a reading pane to show items in.
    void ScanFixture(const char* fixture) {
        Make();
        state().m_hReadingPane = &pane;
        ScanThroughSelection(*this, test::fixturePath(fixture));
    }

    void ExpectIdle() {
        EXPECT_FALSE(state().m_bItemThreadRunning);
        EXPECT_FALSE(state().m_bWorkerBusy);
        EXPECT_EQ(state().m_nSaveFormat, -1);
        EXPECT_TRUE(frame->command(32784)->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    FakeReadingPane pane;
};

TEST_F(SelectedItemTest, AMailRowIsDecodedAgainAndShownInTheReadingPane) {
    ScanFixture("unicode/pstsdk-sample1.pst");
    const app::MailItemSummary* row = FirstMailRow();
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < 50; ++i) {
        frame->LoadSelectedItem(row);
        EXPECT_TRUE(state().m_bItemThreadRunning);
        // A second load while one runs is refused.
        frame->LoadSelectedItem(row);
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
        ExpectIdle();
    }
    ASSERT_EQ(pane.shown.size(), 50u);
    EXPECT_EQ(pane.shown.front(), row->strSubject);
    EXPECT_TRUE(state().m_bSingleItemMode);
}

TEST_F(SelectedItemTest, AnotherKindsTextIsShownAtOnceAndAnEmptyOneNot) {
    ScanFixture("unicode/pstsdk-sample1.pst");
    app::MailItemSummary note;
    note.nKind = 11;
    note.strText = "a note's text";
    frame->LoadSelectedItem(&note);
    EXPECT_EQ(pane.shown, std::vector<std::string>{"a note's text"});
    EXPECT_EQ(frame->jobs().RunningCount(), 0u);
    note.strText.clear();
    const int cleared = pane.cleared;
    frame->LoadSelectedItem(&note);
    EXPECT_EQ(pane.shown.size(), 1u);
    EXPECT_EQ(pane.cleared, cleared);
    frame->LoadSelectedItem(nullptr);
    ExpectIdle();
}

// A source shortened after the scan is not the file the rows came from: the pane shows no mail,
// and says why.
TEST_F(SelectedItemTest, ASourceChangedAfterTheScanIsSaidSoInTheReadingPane) {
    QTemporaryDir dir;
    const std::filesystem::path copy = dir.path().toStdString() + "/mailbox.pst";
    std::filesystem::copy_file(test::fixturePath("unicode/pstsdk-sample1.pst"), copy);
    Make();
    state().m_hReadingPane = &pane;
    ScanThroughSelection(*this, copy);
    const app::MailItemSummary* row = FirstMailRow();
    ASSERT_NE(row, nullptr);
    std::filesystem::resize_file(copy, std::filesystem::file_size(copy) * 6 / 10);
    frame->LoadSelectedItem(row);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    EXPECT_EQ(pane.shown, std::vector<std::string>{
                              "The source file could not be read: the file changed after it was "
                              "scanned; scan it again to recover what it holds now"});
    ExpectIdle();
}

TEST_F(SelectedItemTest, ARowOfAnOlderScanStartsNothing) {
    ScanFixture("unicode/pstsdk-sample1.pst");
    const app::MailItemSummary* row = FirstMailRow();
    ASSERT_NE(row, nullptr);
    app::MailItemSummary stale = *row;
    stale.nItemRef.generation += 1;
    frame->LoadSelectedItem(&stale);
    EXPECT_EQ(frame->jobs().RunningCount(), 0u);
    EXPECT_TRUE(pane.shown.empty());
    ExpectIdle();
}

}  // namespace
}  // namespace velmarq::testing
