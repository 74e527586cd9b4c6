// Through the real window over sample files: an embedded message opened from the reading pane is
// handed to the desktop as an MSG file of our writer (read back by olefile), a file the desktop
// does not open is told to the user, and a right click on the mail list's header opens its own
// menu only. Pictures of the pane and of the message are kept for looking at.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/common/message_pictures.h"
#include "app/common/message_service.h"
#include "app/common/res_text.h"
#include "app/shell/main_frame.h"
#include "tests/app/shell/mail_road_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/modal_driver.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/mail/mail_report_ctrl.h"
#include "ui/mail/mail_view.h"
#include "ui/mail/reading_pane_form_view.h"

namespace velmarq::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSubmessage = "unicode/pstsdk-submessage.pst";
constexpr const char* kOuterSubject = "This is a message which has an embedded message attached";
constexpr const char* kInnerSubject = "This is an embedded message";

// What olefile reads of an MSG file: its lines "text <stream> <value>".
std::string DumpedMsg(const fs::path& file) {
    const std::string command =
        "/usr/bin/python3 '" VELMARQ_DUMP_MSG_SCRIPT "' '" + file.string() + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

class OpenAndMenusRoadTest : public MailRoadFixture {
  public:
    // Scans the file and selects the mail with that subject in the mail list.
    bool ShowMail(const char* fixture, bool advance, const std::string& subject) {
        Make();
        frame->resize(1100, 760);
        frame->show();
        if (!OpenAndScan(test::fixturePath(fixture)) || (advance && !AdvanceScan()) || !Settle())
            return false;
        for (const app::itemsintreeview& folder : state().folders()) {
            const auto* rows = std::get_if<app::MailChain>(&folder.pItems);
            if (!rows || folder.nItemCount == 0)
                continue;
            frame->ShowFolderItems(folder.hItem);
            if (!Settle())
                return false;
            QAbstractItemModel* model = MailView().grid().model();
            for (int i = 0; i < model->rowCount(); ++i) {
                MailView().grid().setCurrentIndex(model->index(i, 0));
                if (!Settle())
                    return false;
                const app::MailItemSummary* row = MailView().CurrentRow();
                if (row && row->strSubject == subject)
                    return true;
            }
        }
        return false;
    }

    // The row of the attachment listed under that name, or -1.
    int AttachmentRow(const QString& name) const {
        const ui::CListCtrlHiddenSB* list = Pane().attachmentList();
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == name)
                return row;
        return -1;
    }
};

class EmbeddedMessageRoadTest : public OpenAndMenusRoadTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(EmbeddedMessageRoadTest, OpensAsAnMsgFileNamedFromItsSubject) {
    const bool advance = GetParam();
    {
        ASSERT_TRUE(ShowMail(kSubmessage, advance, kOuterSubject));
        ui::CReadingPaneFormView& pane = Pane();
        ASSERT_EQ(pane.attachmentList()->count(), 1);
        ASSERT_EQ(pane.attachmentFiles().size(), 1u);
        const fs::path file = pane.attachmentFiles()[0];
        EXPECT_EQ(file.filename().string(), std::string(kInnerSubject) + ".msg");

        opened.clear();
        const std::size_t asked = AskedTexts().size();
        pane.OnDblclkAttachmentList(0);
        ASSERT_EQ(opened.size(), 1u);
        const fs::path handed = QUrl(QString::fromStdString(opened[0])).toLocalFile().toStdString();
        EXPECT_EQ(handed, file);
        // A compound file our MSG writer made, whose subject olefile reads back.
        std::ifstream in(handed, std::ios::binary);
        char magic[8] = {};
        in.read(magic, sizeof magic);
        EXPECT_EQ(std::string(magic, sizeof magic),
                  std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        const std::string dumped = DumpedMsg(handed);
        EXPECT_NE(dumped.find(std::string("text __substg1.0_0037001F ") + kInnerSubject),
                  std::string::npos)
            << dumped.substr(0, 2000);
        EXPECT_EQ(AskedTexts().size(), asked);  // nothing to tell
        if (!advance) {
            pane.attachmentList()->setCurrentRow(0);
            ShootWindow(*frame, frame->frameGeometry(),
                        QStringLiteral("embedded-message-in-reading-pane.png"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, EmbeddedMessageRoadTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Advance" : "Normal"; });

TEST_F(OpenAndMenusRoadTest, AFileNoProgramOpensIsToldToTheUser) {
    ASSERT_TRUE(ShowMail(kSubmessage, false, kOuterSubject));
    desktopOpens = false;
    const std::size_t before = messages.scripted.asked().size();
    Pane().OnDblclkAttachmentList(0);
    EXPECT_EQ(opened.size(), 1u);
    const auto& asked = messages.scripted.asked();
    ASSERT_EQ(asked.size(), before + 1);
    const QString name = Pane().attachmentList()->item(0)->text();
    EXPECT_EQ(asked.back().text, app::ResTextWith(20413, name));

    // The real message, as the user sees it.
    app::MessageDialogService shown(frame.get());
    WhenModalShows([](QWidget* dialog) {
        dialog->move(60, 60);
        ShootWindow(*dialog, dialog->frameGeometry(), QStringLiteral("attachment-not-opened.png"));
        dialog->close();
    });
    shown.ask(asked.back().text, app::kMessageWarning, true, false);
}

TEST_F(OpenAndMenusRoadTest, ARightClickOnTheMailListHeaderOpensOnlyArrangeBy) {
    ASSERT_TRUE(ShowMail(kSubmessage, false, kOuterSubject));
    ui::CMailView& view = MailView();
    std::vector<QString> menus;
    view.SetPopupTracker([&](QMenu& menu, const QPoint&) -> QAction* {
        menus.push_back(menu.title());
        return nullptr;
    });
    const QHeaderView* header = view.grid().header();
    view.OnContextMenu(header->mapToGlobal(QPoint(header->sectionViewportPosition(1) + 5, 5)));
    ASSERT_EQ(menus.size(), 1u);  // the header's menu, with "Arrange By" in it
    menus.clear();
    const QRect row = view.grid().visualRect(view.grid().currentIndex());
    view.OnContextMenu(view.grid().viewport()->mapToGlobal(row.center()));
    EXPECT_EQ(menus, std::vector<QString>{app::ResText(20006)});
}

}  // namespace
}  // namespace velmarq::testing
