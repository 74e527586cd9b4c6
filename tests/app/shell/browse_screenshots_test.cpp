// Pictures of the real window while the recovered mail is browsed, to be looked at: a plain-text
// mail, an RTF mail, an HTML mail, a Japanese mail, and the navigation pane's Contacts page with
// the counts in its captions; the reading pane in the Black looks, contact and list cards, an
// offline file with its Log Report, a preview and a save's result. Run on an X server
// (VELMARQ_TEST_PLATFORM=xcb under xvfb-run) they are taken from the screen; offscreen, from the
// window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QFile>

#include <functional>

#include "app/jobs/job_runner.h"
#include "app/save/save_msg_eml_dlg.h"
#include "app/save/save_result_text.h"
#include "app/shell/application_look.h"
#include "app/shell/main_frame.h"
#include "tests/app/preview/preview_show.h"
#include "tests/app/shell/rtf_mail_pst.h"
#include "tests/app/shell/window_road.h"
#include "tests/support/fixtures.h"
#include "tests/support/modal_driver.h"
#include "ui/mail/mail_report_ctrl.h"
#include "ui/mail/mail_view.h"
#include "ui/navigation/outlook_bar.h"
#include "ui/previews/calendar_preview_dlg.h"

namespace velmarq::testing {
namespace {

class BrowseScreenshots : public WindowRoadFixture {
  public:
    void Open(const std::filesystem::path& file) {
        Make();
        frame->setGeometry(0, 0, 1200, 800);
        frame->show();
        ASSERT_TRUE(OpenAndScan(file));
        ASSERT_TRUE(Settle());
    }

    // Picks each mail folder in turn and selects its rows until `wanted` says yes; false when no
    // row did.
    bool SelectMail(const std::function<bool(const app::MailItemSummary&)>& wanted) {
        auto* view = dynamic_cast<ui::CMailView*>(frame->frameWindow(app::kMailWindow));
        if (!view)
            return false;
        for (const app::itemsintreeview& folder : state().folders()) {
            if (!std::holds_alternative<app::MailChain>(folder.pItems) || folder.nItemCount == 0)
                continue;
            frame->ShowFolderItems(folder.hItem);
            if (!Settle())
                return false;
            QAbstractItemModel* model = view->grid().model();
            for (int i = 0; i < model->rowCount(); ++i) {
                view->grid().setCurrentIndex(model->index(i, 0));
                if (!Settle())
                    return false;
                const app::MailItemSummary* row = view->CurrentRow();
                if (row && wanted(*row))
                    return true;
            }
        }
        return false;
    }

    void Shoot(const QString& name) { ShootWindow(*frame, frame->frameGeometry(), name); }
};

bool HasSubject(const app::MailItemSummary& row, const char* subject) {
    return row.strSubject == subject;
}

TEST_F(BrowseScreenshots, APlainTextMailAndAnRtfMail) {
    const QString file = temp.filePath(QStringLiteral("Quarterly mail.pst"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const auto bytes = RtfMailPst();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    Open(file.toStdString());
    ASSERT_TRUE(SelectMail([](const auto& row) { return HasSubject(row, kPlainMailSubject); }));
    Shoot(QStringLiteral("browse_plain_text_mail.png"));
    ASSERT_TRUE(SelectMail([](const auto& row) { return HasSubject(row, kRtfMailSubject); }));
    Shoot(QStringLiteral("browse_rtf_mail.png"));
}

TEST_F(BrowseScreenshots, AnHtmlMailAndTheContactsPage) {
    Open(test::fixturePath("unicode/aspose-source-all-kinds.pst"));
    ASSERT_TRUE(SelectMail([](const auto& row) { return HasSubject(row, "HTML body"); }));
    Shoot(QStringLiteral("browse_html_mail.png"));
    auto* pane = dynamic_cast<ui::COutlookBar*>(frame->navigationPane());
    ASSERT_NE(pane, nullptr);
    pane->pageButton(2)->click();
    ASSERT_TRUE(Settle());
    Shoot(QStringLiteral("browse_contacts_page.png"));
}

TEST_F(BrowseScreenshots, AJapaneseMail) {
    Open(test::fixturePath("unicode/ruby-msg-attachAndInline.pst"));
    ASSERT_TRUE(SelectMail([](const auto& row) { return row.nKind == 1; }));
    Shoot(QStringLiteral("browse_ruby_msg_mail.png"));
}

// The reading pane's header in the two Black looks, and a preview with its "Close" button.
TEST_F(BrowseScreenshots, TheReadingPaneInTheBlackLooksAndAPreview) {
    Open(test::fixturePath("unicode/aspose-source-all-kinds.pst"));
    ASSERT_TRUE(SelectMail([](const auto& row) { return HasSubject(row, "HTML body"); }));
    for (const int look : {32810, 32814}) {
        frame->OnApplicationLook(look);
        ASSERT_TRUE(Settle());
        Shoot(QStringLiteral("readable_reading_pane_%1.png").arg(look));
    }
    const engine::ItemHandle item = FindFiled<app::CalendarItems>(state(), "Weekly meeting");
    ui::CCalendarPreviewDlg dialog(*frame, *frame, item, frame.get());
    ShowPreviewLoaded(*frame, dialog, state().m_hCalendarPreviewDlg);
    ShootWindow(dialog, dialog.frameGeometry(), QStringLiteral("readable_preview_32814.png"));
    dialog.close();
    frame->OnApplicationLook(app::kFirstLook);
}

// Contact and distribution-list cards with long names and many members.
TEST_F(BrowseScreenshots, ContactAndListCards) {
    Open(test::fixturePath("unicode/java-libpst-dist-list.pst"));
    auto* pane = dynamic_cast<ui::COutlookBar*>(frame->navigationPane());
    ASSERT_NE(pane, nullptr);
    pane->pageButton(2)->click();
    ASSERT_TRUE(Settle());
    Shoot(QStringLiteral("readable_contact_cards.png"));
}

// An offline file's folder pane and mail, and its Log Report as it opens.
TEST_F(BrowseScreenshots, AnOfflineFileAndItsLogReport) {
    Open(test::fixturePath("4k/pst-extractor-outlook-com.ost"));
    ASSERT_TRUE(
        SelectMail([](const auto& row) { return row.strSubject.starts_with("Invitation"); }));
    Shoot(QStringLiteral("readable_offline_file.png"));
    WhenModalShows([](QWidget* report) {
        ShootWindow(*report, report->frameGeometry(), QStringLiteral("readable_log_report.png"));
        report->close();
    });
    frame->OnViewLogReport();
}

// The result of a save as files names the folder; the link says why when the folder did not
// show: nothing on the desktop shows folders, or the folder was moved away since the save.
TEST_F(BrowseScreenshots, AFilesSaveWhoseFolderCannotBeShown) {
    Make();
    frame->show();
    engine::SaveJobResult result;
    result.outcome = engine::SaveOutcome::Completed;
    result.counts.filesWritten = 2;
    result.repairedFolder = "/home/user/Mail/repaired {15_12_2026_12_30_5}";
    app::JobRunner jobs;
    const struct {
        app::FolderOpening answer;
        const char* picture;
    } cases[] = {
        {app::FolderOpening::NoViewer, "readable_folder_not_shown.png"},
        {app::FolderOpening::NotAFolder, "readable_folder_not_found.png"},
    };
    for (const auto& c : cases) {
        app::CSaveMsgEmlDlg done(
            messages, jobs, [&](const std::filesystem::path&) { return c.answer; }, frame.get());
        WhenModalShows([&](QWidget* dialog) {
            ShootWindow(*dialog, dialog->frameGeometry(),
                        QStringLiteral("readable_files_saved.png"));
            done.OnClickedOpenFolder();
            ShootWindow(*dialog, dialog->frameGeometry(), QString::fromLatin1(c.picture));
            dialog->close();
        });
        done.RunDoneOnly(app::MailFilesSaveResult(result, true), result.repairedFolder);
    }
}

}  // namespace
}  // namespace velmarq::testing
