// "Find Message" through the real frame over a real scan: the command opens the dialog, the search
// finds the scanned mails where they were filed, the frame's commands stay as they were while it
// runs, and a picture of the hits sorted by date is kept for looking at. Run on an X server
// (VELMARQ_TEST_PLATFORM=xcb under xvfb-run) the picture is taken from the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QPushButton>

#include <string>

#include "app/shell/main_frame.h"
#include "tests/app/scan/selection_scan.h"
#include "tests/app/shell/window_road.h"
#include "tests/support/fixtures.h"
#include "ui/controls/my_edit_ctrl.h"
#include "ui/find/find_message_dlg.h"
#include "ui/find/find_message_hit_list.h"
#include "ui/find/find_message_hit_model.h"

namespace velmarq::testing {
namespace {

class FindMessageRoadTest : public WindowRoadFixture {
  public:
    // The first mail filed in a mail folder with a subject, and its folder's name.
    const app::MailItemSummary* FirstMail(std::string& folderName) const {
        for (const auto& folder : frame->state().folders())
            if (const auto* rows = std::get_if<app::MailChain>(&folder.pItems))
                for (const auto& row : *rows)
                    if (row.nKind == 1 && !row.strSubject.empty()) {
                        folderName = folder.name;
                        return &row;
                    }
        return nullptr;
    }

    // Runs the command and acts on the dialog once it shows; returns when it has closed.
    void RunFindMessage(std::function<void(ui::CSearchOptionDlg&)> act) {
        bool acted = false;
        WhenModalShows([&](QWidget* widget) {
            auto* dialog = qobject_cast<ui::CSearchOptionDlg*>(widget);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            acted = true;
            dialog->close();
        });
        frame->command(106)->trigger();
        EXPECT_TRUE(acted);
    }

    static void Search(ui::CSearchOptionDlg& dialog, const QString& from, const QString& subject) {
        dialog.fromEdit()->setText(from);
        dialog.subjectEdit()->setText(subject);
        dialog.findNowButton()->click();
        EXPECT_TRUE(ProcessEventsUntil([&] { return !dialog.searching(); }));
    }
};

TEST_F(FindMessageRoadTest, TheCommandFindsAScannedMailInItsFolderAndKeepsAPicture) {
    Make();
    ScanThroughSelection(*this, test::fixturePath("unicode/aspose-source-all-kinds.pst"));
    // The mail list's first row, selected after the scan, loads in a job of its own first.
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(frame->command(106)->isEnabled());
    std::string folderName;
    const app::MailItemSummary* mail = FirstMail(folderName);
    ASSERT_NE(mail, nullptr);

    RunFindMessage([&](ui::CSearchOptionDlg& dialog) {
        const bool openEnabled = frame->command(32784)->isEnabled();
        Search(dialog, QString(), QString::fromStdString(mail->strSubject));
        bool found = false;
        for (const auto& hit : dialog.hits().hits()) {
            EXPECT_NE(hit.strSubject.find(mail->strSubject), std::string::npos);
            found = found || (hit.nItemRef == mail->nItemRef && hit.strFolder == folderName);
        }
        EXPECT_TRUE(found);
        // The search is no job of the frame's: its commands stayed as they were.
        EXPECT_TRUE(frame->command(106)->isEnabled());
        EXPECT_EQ(frame->command(32784)->isEnabled(), openEnabled);

        Search(dialog, QStringLiteral("saqib"), QString());
        EXPECT_GT(dialog.hits().rowCount(), 1);
        emit dialog.resultList()->horizontalHeader()->sectionClicked(
            ui::SearchHitModel::kDateColumn);
        dialog.resultList()->selectRow(1);
        dialog.move(40, 40);
        ShootWindow(dialog, dialog.frameGeometry(), QStringLiteral("find-message.png"));
    });
    EXPECT_EQ(frame->jobs().RunningCount(), 0U);
}

}  // namespace
}  // namespace velmarq::testing
