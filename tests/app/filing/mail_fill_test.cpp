// A mail folder's rows listed into the mail view a batch at a time, under the progress window,
// with the commands off meanwhile and the first row selected at the end.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QProgressBar>

#include "app/common/show_progress_dlg.h"
#include "app/windows/mail_list_window.h"
#include "tests/app/shell/main_frame_fixture.h"

namespace velmarq::testing {
namespace {

// Lists a mail folder through the real frame into a fake mail view and observes the fill from
// inside. The frame hands over the chain with SetPendingMailRows and then asks for rows batch by
// batch until AddPendingMailRows returns false. A callback at the start of each batch samples the
// busy flags, a command and the progress window, which are back to idle by the time
// ShowFolderItems returns. Selecting the first row is only counted, because it has to come later,
// from the event loop.
class FakeMailView final : public QWidget, public app::IFrameView, public app::IMailView {
  public:
    explicit FakeMailView(std::function<void()> duringFill) : m_duringFill(std::move(duringFill)) {}
    QWidget* Widget() override { return this; }
    void ClearItems() override { listed.clear(); }
    void LoadItems(const app::itemsintreeview&) override {}
    void SetPendingMailRows(const app::MailChain& rows) override {
        // Only the address is kept, so the chain must stay alive and unchanged until the last
        // batch is listed.
        m_pending = &rows;
        m_next = 0;
    }
    bool AddPendingMailRows(std::size_t batch, const std::function<void()>& rowListed) override {
        ++batches;
        // Runs before this batch adds rows, so the progress seen here is that of the earlier
        // batches.
        if (m_duringFill)
            m_duringFill();
        for (std::size_t i = 0; i < batch && m_pending && m_next < m_pending->size(); ++i) {
            listed.push_back((*m_pending)[m_next++].strSubject);
            rowListed();
        }
        // True asks for another call. With 450 rows and batches of 200, the calls end at 200, 400
        // and 450, and only the third returns false.
        return m_pending && m_next < m_pending->size();
    }
    void SelectFirstMailRow() override { ++firstSelected; }

    std::vector<std::string> listed;
    int batches = 0;
    int firstSelected = 0;

  private:
    std::function<void()> m_duringFill;
    const app::MailChain* m_pending = nullptr;
    std::size_t m_next = 0;
};

class MailFillTest : public MainFrameTest {
  public:
    void SetUp() override {
        MainFrameTest::SetUp();
        app::CFrameWindowRegistry::instance().Register(app::kMailWindow, [this](app::IViewFrame&) {
            // The fixture keeps a plain pointer and never deletes the view. It is null until a
            // frame asks for the mail window.
            view = new FakeMailView([this] {
                // What the frame looks like while the rows are listed.
                busyDuringFill = state().m_bWorkerBusy && state().m_bItemThreadRunning &&
                                 !frame->command(32793)->isEnabled();
                // Before the first row there is no progress window, so the cast gives null and
                // that batch adds no value. Three batches therefore leave two.
                if (auto* dialog =
                        qobject_cast<app::CShowProgressDlg*>(QApplication::activeModalWidget()))
                    shownAt.push_back(dialog->progressBar()->value());
            });
            return view;
        });
    }

    app::itemsintreeview& MailFolder(int rows) {
        auto& folder = state().AddFolderNode(7, 0, "Inbox", 0, 100, 1);
        // std::get throws unless the folder's type leads to a mail chain, which "Inbox" with
        // engine type 0 does.
        auto& chain = std::get<app::MailChain>(app::EnsureContainer(folder));
        for (int i = 0; i < rows; ++i) {
            chain.emplace_back();
            chain.back().strSubject = "mail " + std::to_string(i);
        }
        folder.nItemCount = rows;
        return folder;
    }

    FakeMailView* view = nullptr;
    // Overwritten at each batch, so it ends with what the last batch saw.
    bool busyDuringFill = false;
    std::vector<int> shownAt;
};

TEST_F(MailFillTest, RowsAreListedInBatchesAndTheFirstIsSelectedAfterwards) {
    app::CMainFrame& made = Make();
    MailFolder(450);
    made.ShowFolderItems(7);
    ASSERT_EQ(view->listed.size(), 450u);
    EXPECT_EQ(view->listed.front(), "mail 0");
    EXPECT_EQ(view->listed.back(), "mail 449");
    EXPECT_EQ(view->batches, 3);
    EXPECT_TRUE(busyDuringFill);
    // The window shows once the first row is listed, and steps with every row.
    EXPECT_EQ(shownAt, (std::vector<int>{200, 400}));
    EXPECT_EQ(made.jobs().RunningCount(), 0u);
    EXPECT_FALSE(state().m_bWorkerBusy);
    EXPECT_FALSE(state().m_bItemThreadRunning);
    EXPECT_TRUE(made.command(32793)->isEnabled());
    EXPECT_TRUE(state().m_bEnableReadingPane);
    EXPECT_EQ(view->firstSelected, 0);  // the selection follows the fill's end
    // Events have to be processed here, or the selection would never arrive.
    ASSERT_TRUE(ProcessEventsUntil([&] { return view->firstSelected == 1; }));
    // Null means that every override cursor set during the fill was also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MailFillTest, AFolderWhoseRowsAreGoneEndsAtOnce) {
    app::CMainFrame& made = Make();
    auto& folder = MailFolder(0);
    folder.nItemCount = 3;  // counted, but nothing left to list
    made.ShowFolderItems(7);
    EXPECT_TRUE(view->listed.empty());
    EXPECT_EQ(made.jobs().RunningCount(), 0u);
    EXPECT_TRUE(made.command(32793)->isEnabled());
}

}  // namespace
}  // namespace velmarq::testing
