// The preview dialogs over a real scan, on the frame's loaders: the item decoded again arrives in
// its dialog, and pictures of each kind of dialog are kept for looking at. Run on an X server
// (VELMARQ_TEST_PLATFORM=xcb under xvfb-run) they are taken from the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "app/shell/application_look.h"
#include "tests/app/preview/preview_show.h"
#include "tests/app/scan/selection_scan.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/app/shell/window_road.h"
#include "tests/support/fixtures.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/frame_windows.h"
#include "ui/previews/calendar_preview_dlg.h"
#include "ui/previews/preview_message_dlg.h"
#include "ui/previews/tasks_journal_preview_dlg.h"

namespace velmarq::testing {
namespace {

using Dlg = ui::CItemPreviewDlg;

class PreviewRoadTest : public MainFrameTest {
  public:
    void Scan(const char* fixture) {
        Make();
        ScanThroughSelection(*this, test::fixturePath(fixture));
    }

    template <class Items>
    engine::ItemHandle Find(const std::string& subject) const {
        return FindFiled<Items>(frame->state(), subject);
    }

    // Shows the dialog where the frame forwards its kind, and waits for its load to end.
    void ShowLoaded(Dlg& dialog, QPointer<QWidget>& target) {
        ShowPreviewLoaded(*frame, dialog, target);
    }
};

TEST_F(PreviewRoadTest, AnAppointmentOpensInTheCalendarPreview) {
    Scan("unicode/aspose-source-all-kinds.pst");
    const engine::ItemHandle item = Find<app::CalendarItems>("Weekly meeting");
    ui::CCalendarPreviewDlg dialog(*frame, *frame, item, frame.get());
    ShowLoaded(dialog, state().m_hCalendarPreviewDlg);
    EXPECT_EQ(dialog.previewState(), Dlg::PreviewState::Shown);
    EXPECT_EQ(dialog.subjectText()->text(), "Weekly meeting");
    EXPECT_EQ(dialog.locationText()->text(), "Room 5");
    EXPECT_FALSE(dialog.startText()->text().isEmpty());
    ShootWindow(dialog, dialog.frameGeometry(), QStringLiteral("preview-appointment.png"));
}

TEST_F(PreviewRoadTest, ATaskOpensInTheTaskPreview) {
    Scan("unicode/iped-test_sample.pst");
    // Under a coloured look the dialog and its parts stay white.
    const QPalette palette = QApplication::palette();
    const QString sheet = qApp->styleSheet();
    ASSERT_TRUE(app::ApplyApplicationLook(*qApp, 32813));
    const engine::ItemHandle item = Find<app::TaskJournalItems>("Lavar o carro do Senhor Miyazaki");
    ui::CTasksJournalPreviewDlg dialog(*frame, *frame, item, frame.get());
    ShowLoaded(dialog, state().m_hTaskJournalPreviewDlg);
    EXPECT_EQ(dialog.previewState(), Dlg::PreviewState::Shown);
    EXPECT_EQ(dialog.fieldText(0)->text(), "Lavar o carro do Senhor Miyazaki");
    EXPECT_EQ(dialog.fieldText(1)->text(), "04/28/2021");
    EXPECT_EQ(dialog.fieldText(2)->text(), "Completed");
    EXPECT_EQ(dialog.fieldText(4)->text(), "100 %");
    const QImage shown = dialog.grab().toImage();
    for (const QPoint at : {QPoint(2, 2), dialog.fieldText(3)->geometry().center(),
                            QPoint(dialog.width() - 3, dialog.fieldText(0)->y() + 2)})
        EXPECT_EQ(shown.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
    ShootWindow(dialog, dialog.frameGeometry(), QStringLiteral("preview-task.png"));
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(palette);
}

TEST_F(PreviewRoadTest, AFoundMailOpensInTheMessagePreview) {
    Scan("unicode/aspose-source-all-kinds.pst");
    // The first mail with attachments, as a search hit names it.
    app::ItemSummaryRecord hit;
    for (const auto& folder : state().folders())
        if (const auto* rows = std::get_if<app::MailChain>(&folder.pItems))
            for (const auto& row : *rows)
                if (row.nKind == 1 && row.nAttachments > 0 && hit.nItemRef.node == pst::kNoNode) {
                    hit.nItemRef = row.nItemRef;
                    hit.strSubject = row.strSubject;
                }
    ASSERT_NE(hit.nItemRef.node, pst::kNoNode);
    state().m_nSelectedRow = 1;
    ui::CPreviewMessageDlg dialog(*frame, *frame, hit, frame.get());
    ShowLoaded(dialog, state().m_hSearchPreviewDlg);
    EXPECT_EQ(dialog.previewState(), Dlg::PreviewState::Shown);
    EXPECT_EQ(dialog.subjectText()->text().toStdString(), hit.strSubject);
    EXPECT_GT(dialog.attachmentList()->count(), 0);
    EXPECT_EQ(dialog.attachmentLabel()->text(), "Attachments :");
    EXPECT_FALSE(dialog.attachmentLabel()->font().bold());
    ShootWindow(dialog, dialog.frameGeometry(), QStringLiteral("preview-mail.png"));
}

TEST_F(PreviewRoadTest, AnItemOfAnOlderScanShowsWhyNothingCame) {
    Scan("unicode/aspose-source-all-kinds.pst");
    engine::ItemHandle item = Find<app::CalendarItems>("Weekly meeting");
    item.generation += 1;
    ui::CCalendarPreviewDlg dialog(*frame, *frame, item, frame.get());
    ShowLoaded(dialog, state().m_hCalendarPreviewDlg);
    EXPECT_EQ(dialog.previewState(), Dlg::PreviewState::NotLoaded);
    EXPECT_EQ(dialog.textView()->toPlainText(),
              "This item is no longer in the recovered mailbox. Scan the file again to open it.");
    ShootWindow(dialog, dialog.frameGeometry(), QStringLiteral("preview-not-loaded.png"));
}

// The frame's opener runs the registered dialog modally: the item arrives through the guarded
// pointer it set, and once closed the dialog is gone and the pointer with it.
class PreviewOpenerTest : public PreviewRoadTest {
  public:
    void SetUp() override {
        PreviewRoadTest::SetUp();
        ui::RegisterPreviewDialogs();
    }

    // Runs `open`; while the modal dialog runs, waits for its load to end, lets `look` see it
    // and closes it. Returns whether a dialog came up.
    bool RunModal(const std::function<void()>& open, const std::function<void(Dlg&)>& look) {
        bool seen = false;
        QElapsedTimer waited;
        waited.start();
        // Owned here, so nothing of this call fires after it returns.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<Dlg*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (waited.elapsed() > 10000)
                    poll.stop();
                return;
            }
            poll.stop();
            seen = true;
            EXPECT_TRUE(ProcessEventsUntil([&] {
                return dialog->previewState() != Dlg::PreviewState::Started &&
                       dialog->previewState() != Dlg::PreviewState::Loading;
            }));
            look(*dialog);
            dialog->reject();
        });
        poll.start();
        open();
        return seen;
    }
};

TEST_F(PreviewOpenerTest, EachOpenerRunsItsDialogAndForgetsIt) {
    Scan("unicode/iped-test_sample.pst");
    const engine::ItemHandle appointment = Find<app::CalendarItems>("TERMINAR TESTE PST");
    EXPECT_TRUE(RunModal([&] { frame->previews().OpenAppointmentPreview(appointment); },
                         [&](Dlg& dialog) {
                             EXPECT_EQ(state().m_hCalendarPreviewDlg.data(), &dialog);
                             auto& shown = dynamic_cast<ui::CCalendarPreviewDlg&>(dialog);
                             EXPECT_EQ(shown.subjectText()->text(), "TERMINAR TESTE PST");
                         }));
    EXPECT_TRUE(state().m_hCalendarPreviewDlg.isNull());

    const engine::ItemHandle task = Find<app::TaskJournalItems>("Lavar o carro do Senhor Miyazaki");
    EXPECT_TRUE(RunModal([&] { frame->previews().OpenTaskJournalPreview(task); },
                         [&](Dlg& dialog) {
                             EXPECT_EQ(state().m_hTaskJournalPreviewDlg.data(), &dialog);
                             EXPECT_EQ(dialog.previewState(), Dlg::PreviewState::Shown);
                         }));
    EXPECT_TRUE(state().m_hTaskJournalPreviewDlg.isNull());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PreviewOpenerTest, AFoundMailWaitsForNoOtherLoad) {
    Scan("unicode/aspose-source-all-kinds.pst");
    app::ItemSummaryRecord hit;
    for (const auto& folder : state().folders())
        if (const auto* rows = std::get_if<app::MailChain>(&folder.pItems))
            if (!rows->empty() && hit.nItemRef.node == pst::kNoNode) {
                hit.nItemRef = rows->front().nItemRef;
                hit.strSubject = rows->front().strSubject;
                hit.nKind = rows->front().nKind;
            }
    ASSERT_NE(hit.nItemRef.node, pst::kNoNode);
    // The reading pane's load would send its mail to the dialog: nothing opens.
    state().m_bItemThreadRunning = true;
    EXPECT_FALSE(RunModal([&] { frame->previews().OpenMessagePreview(hit); }, [](Dlg&) {}));
    state().m_bItemThreadRunning = false;

    // A hit opened before any selection still reaches its dialog.
    state().m_nSelectedRow = -1;
    EXPECT_TRUE(RunModal(
        [&] { frame->previews().OpenMessagePreview(hit); },
        [&](Dlg& dialog) {
            EXPECT_EQ(dialog.previewState(), Dlg::PreviewState::Shown);
            EXPECT_EQ(
                dynamic_cast<ui::CPreviewMessageDlg&>(dialog).subjectText()->text().toStdString(),
                hit.strSubject);
        }));
    EXPECT_TRUE(state().m_hSearchPreviewDlg.isNull());
}

}  // namespace
}  // namespace velmarq::testing
