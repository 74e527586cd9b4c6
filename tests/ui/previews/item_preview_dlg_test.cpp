// The appointment and the task and journal preview dialogs over a recording loader: what they
// show of a record, the line when none came, and what keys, clicks and the close button do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/preview/preview_loader.h"
#include "engine/core/preview_records.h"
#include "tests/support/fake_frame_files.h"
#include "tests/support/window_shot.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/mail/explorer1.h"
#include "ui/mail/my_rich_edit_ctrl.h"
#include "ui/previews/calendar_preview_dlg.h"
#include "ui/previews/preview_message_dlg.h"
#include "ui/previews/tasks_journal_preview_dlg.h"

namespace velmarq::ui {
namespace {

namespace fs = std::filesystem;
using engine::ItemPreviewOutcome;
using Dlg = CItemPreviewDlg;

// Runs no thread: each start call records the item and stores the dialog's end callback, so a load
// stays open until the case calls End or EndMail. That gap is what lets a case look at a dialog
// while it is still loading.
class RecordingLoader final : public app::IPreviewLoader {
  public:
    bool StartPreviewTasksJournalThread(engine::ItemHandle item, ItemPreviewEnd ended) override {
        started.push_back(item);
        itemEnd = std::move(ended);
        return true;
    }
    bool StartPreviewSearchedItemThread(engine::ItemHandle item, MailPreviewEnd ended) override {
        started.push_back(item);
        mailEnd = std::move(ended);
        return true;
    }
    bool KeepPreviewAttachment(const fs::path& file) override {
        kept.push_back(file);
        return true;
    }
    // Ends the running load as the frame's end slot does.
    void End(ItemPreviewOutcome outcome, std::string readFailure = {}, int sourceOpenError = 0) {
        // The callback is moved to a local and the member emptied before the call. A second End
        // then finds nothing to run, and a load started from inside the callback could store its
        // own end without having it wiped afterwards.
        auto end = std::move(itemEnd);
        itemEnd = nullptr;
        if (end)
            end(engine::ItemPreviewResult{
                outcome, std::nullopt, {}, std::move(readFailure), sourceOpenError});
    }

    // Ends a load begun through StartPreviewSearchedItemThread, which has its own callback and
    // result type. Calling End for such a load would do nothing, since itemEnd was not set by it.
    void EndMail(engine::SelectedMailOutcome outcome, std::string readFailure = {},
                 int sourceOpenError = 0) {
        auto end = std::move(mailEnd);
        mailEnd = nullptr;
        if (end)
            end(engine::SelectedMailResult{
                outcome, std::nullopt, {}, std::nullopt, std::move(readFailure), sourceOpenError});
    }

    // Grows over the whole test, across dialogs, because Open makes a new dialog but keeps the
    // loader. A case that opens several and looks at this list has to clear it in between.
    std::vector<engine::ItemHandle> started;
    ItemPreviewEnd itemEnd;
    MailPreviewEnd mailEnd;
    std::vector<fs::path> kept;
};

const engine::ItemHandle kItem{7, 7, 1};

// Which dialog a case runs.
enum class Kind { Calendar, Tasks };

// Holds one dialog at a time over the recording loader. A case calls Open, then sends a record and
// ends the load, either through Deliver or by hand when it needs the steps apart. The frame, the
// temporary folder and Write come from FakeFrameFiles.
class PreviewDialogTest : public ::testing::Test, protected testing::FakeFrameFiles {
  protected:
    // A fatal failure here makes gtest skip the test body, so no case runs without its temporary
    // folder.
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }

    // Makes and shows the dialog; its load has started when this returns.
    Dlg& Open(Kind kind, engine::ItemHandle item = kItem) {
        // Assigning a new dialog destroys the previous one, so a reference from an earlier Open
        // dangles after this. The new one is built before the old one goes, so for a moment both
        // exist.
        if (kind == Kind::Calendar)
            dialog = std::make_unique<CCalendarPreviewDlg>(frame, loader, item);
        else
            dialog = std::make_unique<CTasksJournalPreviewDlg>(frame, loader, item);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Runs what is still queued after the window is exposed, so that a load started from a
        // posted event has reached the loader before the case looks at it.
        QCoreApplication::processEvents();
        return *dialog;
    }
    // The cast is unchecked: it is valid only while the last Open was for Kind::Calendar. The same
    // holds for tasks() and Kind::Tasks.
    CCalendarPreviewDlg& calendar() { return static_cast<CCalendarPreviewDlg&>(*dialog); }
    CTasksJournalPreviewDlg& tasks() { return static_cast<CTasksJournalPreviewDlg&>(*dialog); }

    // Sends a record of the dialog's own kind, then ends the load.
    void Deliver(Kind kind, const engine::PreviewAttachmentList& attachments = {},
                 const std::string& body = "", const std::string& rtf = "") {
        if (kind == Kind::Calendar) {
            engine::AppointmentPreviewRecord record;
            record.subject = "Weekly meeting";
            record.body = body;
            record.rtfText = rtf;
            record.attachments = attachments;
            dialog->ShowAppointment(record);
        } else {
            // The record travels with a number: 12 goes with a task record here, and the journal
            // case pairs 10 with a journal record.
            engine::TaskPreviewRecord task;
            task.subject = "Weekly meeting";
            task.body = body;
            task.rtfText = rtf;
            task.attachments = attachments;
            dialog->ShowTaskJournal({12, task});
        }
        // The record has to come first. A load that ends as Previewed with no record taken leaves
        // the dialog in NotLoaded with the "cannot be shown" line.
        loader.End(ItemPreviewOutcome::Previewed);
    }

    RecordingLoader loader;
    // Declared after the loader, so it is destroyed before it. The dialog was given a reference to
    // the loader and must not outlive it.
    std::unique_ptr<Dlg> dialog;
};

// Runs each of its cases once per Kind, so the behaviour checked here is what the two dialogs have
// in common. What differs between them is tested on PreviewDialogTest directly.
class EachDialog : public PreviewDialogTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(EachDialog, TheLoadStartsOnceShownAndEndsTheWaitWithTheItem) {
    Dlg& dlg = Open(GetParam());
    ASSERT_EQ(loader.started.size(), 1u);
    EXPECT_EQ(loader.started[0], kItem);
    EXPECT_EQ(dlg.previewState(), Dlg::PreviewState::Loading);
    // The override cursor belongs to the application, not to the dialog. It must be set while the
    // load runs and be gone once it ends, or it would stay on for other windows and for later
    // tests.
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    Deliver(GetParam());
    EXPECT_EQ(dlg.previewState(), Dlg::PreviewState::Shown);
    EXPECT_EQ(dlg.windowTitle(), "Weekly meeting");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Nothing closes the dialog while its load runs; then Escape, from the dialog or its body, and
// the "Close" button each close it, and Enter never does.
TEST_P(EachDialog, EscapeAndTheCloseButtonCloseItOnceLoadedAndEnterNever) {
    Dlg& dlg = Open(GetParam());
    // No end has been sent yet, so the dialog is still loading and has to stay open through the
    // keys, close() and its button alike.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&dlg, key);
        EXPECT_TRUE(dlg.isVisible()) << key;
    }
    dlg.close();
    ASSERT_NE(dlg.closeButton(), nullptr);
    dlg.closeButton()->click();
    EXPECT_TRUE(dlg.isVisible());
    // A load that brought no item also releases the dialog: closing depends on the load having
    // ended, not on its success.
    loader.End(ItemPreviewOutcome::NotDecoded);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&dlg, key);
        EXPECT_TRUE(dlg.isVisible()) << key;
    }
    EXPECT_TRUE(dlg.closeButton()->isVisible());
    dlg.closeButton()->click();
    EXPECT_FALSE(dlg.isVisible());
    // Each round shows the dialog again, since the Escape before it closed it. Sending the key
    // straight to a body view checks that the view does not swallow it.
    for (QWidget* target : {static_cast<QWidget*>(&dlg), static_cast<QWidget*>(dlg.textView()),
                            static_cast<QWidget*>(dlg.htmlView())}) {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible()) << target->metaObject()->className();
    }
}

TEST_P(EachDialog, CtrlCInTheBodyLeavesTheClipboardAlone) {
    Dlg& dlg = Open(GetParam());
    Deliver(GetParam(), {}, "some body text");
    // A known text is put on the clipboard after the body has arrived, and the body is then
    // selected. Without a selection Ctrl+C would have nothing to copy, and the check would pass
    // for the wrong reason.
    QApplication::clipboard()->setText(QStringLiteral("held before"));
    dlg.textView()->selectAll();
    QTest::keyClick(dlg.textView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "held before");
}

TEST_P(EachDialog, ALoadWithoutItemShowsWhy) {
    const std::pair<ItemPreviewOutcome, const char*> cases[] = {
        {ItemPreviewOutcome::SourceUnreadable, "Error in opening file."},
        {ItemPreviewOutcome::SourceReadFailed,
         "The source file could not be read: the file changed after it was scanned"},
        {ItemPreviewOutcome::StaleHandle,
         "This item is no longer in the recovered mailbox. Scan the file again to open it."},
        {ItemPreviewOutcome::NotDecoded,
         "This item could not be read from the file: its data is damaged."},
        {ItemPreviewOutcome::NotPreviewable, "This item cannot be shown in this window."},
        // The record went to the other dialog.
        {ItemPreviewOutcome::Previewed, "This item cannot be shown in this window."},
    };
    // The same failure text goes in with each outcome, yet only SourceReadFailed may show it. No
    // open error is given, so SourceUnreadable shows its short line alone.
    for (const auto& [outcome, line] : cases) {
        Dlg& dlg = Open(GetParam());
        loader.End(outcome, "the file changed after it was scanned");
        EXPECT_EQ(dlg.previewState(), Dlg::PreviewState::NotLoaded);
        EXPECT_TRUE(dlg.textView()->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.textView()->toPlainText().toStdString(), line);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The file was moved since the scan: the dialog names it and the system's cause, under the
// program's title rather than none.
TEST_P(EachDialog, AnUnreadableSourceIsNamedWithItsCause) {
    // Set before the dialog is made, so the path is in place whenever the dialog reads it.
    frame.recovery.m_strSourcePath = "/home/ann/moved/Outlook.pst";
    Dlg& dlg = Open(GetParam());
    EXPECT_EQ(dlg.windowTitle(), "Corvane Kestrel Outlook PST Repair");
    // ENOENT is what turns the short line into the long one: the dialog adds the path and the
    // system's own words for that error number.
    loader.End(ItemPreviewOutcome::SourceUnreadable, {}, ENOENT);
    EXPECT_EQ(dlg.textView()->toPlainText().toStdString(),
              "Error in opening file.\n\n"
              "The mailbox file \"/home/ann/moved/Outlook.pst\" could not be opened to read this "
              "item.\nThe system gave this cause: No such file or directory.");
    EXPECT_EQ(dlg.windowTitle(), "Corvane Kestrel Outlook PST Repair");
    // The file name depends on the kind, so the second parameter's run does not overwrite the
    // picture of the first.
    testing::ShootWindowInto(QStringLiteral(VELMARQ_SCREENSHOT_DIR), dlg,
                             GetParam() == Kind::Calendar
                                 ? QStringLiteral("preview_appointment_source_moved.png")
                                 : QStringLiteral("preview_task_source_moved.png"));
}

TEST_P(EachDialog, AnItemWithoutSubjectKeepsTheProgramsTitle) {
    Dlg& dlg = Open(GetParam());
    // An empty record of the right kind still counts as an item; only its subject is missing, so
    // there is nothing to replace the title with.
    if (GetParam() == Kind::Calendar)
        dlg.ShowAppointment({});
    else
        dlg.ShowTaskJournal({12, engine::TaskPreviewRecord{}});
    loader.End(ItemPreviewOutcome::Previewed);
    EXPECT_EQ(dlg.windowTitle(), "Corvane Kestrel Outlook PST Repair");
}

// A default handle stands for no node. The dialog must not ask the loader at all, because no end
// would come to lift the Loading state and the wait cursor.
TEST_P(EachDialog, AnItemOfNoNodeLoadsNothing) {
    Dlg& dlg = Open(GetParam(), engine::ItemHandle{});
    EXPECT_TRUE(loader.started.empty());
    EXPECT_EQ(dlg.previewState(), Dlg::PreviewState::NotLoaded);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(EachDialog, BodiesGoToTheViewThatShowsThemSafely) {
    struct Case {
        std::string text, rtf;
        bool plain;
        const char* shown;
    };
    // Plain text wins the text view and its tags stay literal, as "<b>x</b>" shows. RTF alone goes
    // to the HTML view, but RTF marked \fromtext goes to the text view, without its \htmltag
    // group. With neither, the empty HTML view is the one shown.
    const Case cases[] = {
        {"<b>x</b>", "", true, "<b>x</b>"},
        {"", "{\\rtf1\\ansi Plain words\\par}", false, "Plain words"},
        {"", "{\\rtf1\\ansi\\fromtext {\\*\\htmltag64}Kept text}", true, "Kept text"},
        {"", "", false, ""},
    };
    for (const Case& c : cases) {
        Dlg& dlg = Open(GetParam());
        Deliver(GetParam(), {}, c.text, c.rtf);
        EXPECT_EQ(dlg.textView()->isVisibleTo(&dlg), c.plain) << c.shown;
        EXPECT_EQ(dlg.htmlView()->isVisibleTo(&dlg), !c.plain) << c.shown;
        // Read from the view the case expects to be visible, and trimmed, because a converted body
        // may end in a line break that does not matter here.
        const QString shown =
            c.plain ? dlg.textView()->toPlainText() : dlg.htmlView()->toPlainText();
        EXPECT_EQ(shown.trimmed().toStdString(), c.shown);
    }
}

TEST_P(EachDialog, AttachmentsAreListedWithTheirIconsAndOpenOnlyTheSelectedRow) {
    Dlg& dlg = Open(GetParam());
    Deliver(GetParam());
    EXPECT_FALSE(dlg.attachmentLabel()->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.attachmentList()->isVisibleTo(&dlg));

    // This destroys the first dialog, so dlg must not be used from here on; the rest of the case
    // works on listed.
    Dlg& listed = Open(GetParam());
    engine::PreviewAttachmentList list;
    // Names and files are parallel lists, where row i shows name i and opens file i. The three
    // names cover one extension, none, and several dots.
    for (const char* name : {"report.pdf", "README", "a.b.c"}) {
        list.attachmentNames.push_back(name);
        // Content of no known type: the icon comes from the name.
        list.attachmentFiles.push_back(Write(name, QByteArray(64, '\0')).string());
    }
    Deliver(GetParam(), list);
    CListCtrlHiddenSB* rows = listed.attachmentList();
    ASSERT_EQ(rows->count(), 3);
    EXPECT_TRUE(listed.attachmentLabel()->isVisibleTo(&listed));
    const app::FileTypeIcons& icons = frame.icons;
    // The expected icon is looked up by the last extension, dot included: "a.b.c" gives ".c". A
    // name without a dot is looked up whole. A key with no icon gives a negative index and falls
    // back to the base attachment icon.
    auto byKey = [&](const char* key) {
        const int icon = icons.FindExtensionIconIndex(key);
        return icon >= 0 ? icon : icons.attachIconBase();
    };
    EXPECT_EQ(rows->item(0)->data(Qt::UserRole).toInt(), byKey(".pdf"));
    EXPECT_EQ(rows->item(1)->data(Qt::UserRole).toInt(), byKey("README"));
    EXPECT_EQ(rows->item(2)->data(Qt::UserRole).toInt(), byKey(".c"));

    // With no row selected a double click must open nothing, so this runs before a current row is
    // set.
    listed.OnDblclkAttachmentList();
    EXPECT_TRUE(frame.opened.empty());
    rows->setCurrentRow(1);
    listed.OnDblclkAttachmentList();
    ASSERT_EQ(frame.opened.size(), 1u);
    EXPECT_EQ(frame.opened[0].toLocalFile().toStdString(), list.attachmentFiles[1]);
    // Opening also hands the file to the loader through KeepPreviewAttachment, and just the opened
    // one, not the whole list.
    EXPECT_EQ(loader.kept, std::vector<fs::path>{list.attachmentFiles[1]});
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EachDialog, ::testing::Values(Kind::Calendar, Kind::Tasks));

TEST_F(PreviewDialogTest, ARecordOfAnotherKindIsNotTaken) {
    Open(Kind::Calendar);
    // A calendar dialog ignores a task record, so the Previewed end that follows finds no item and
    // the state becomes NotLoaded.
    dialog->ShowTaskJournal({12, engine::TaskPreviewRecord{}});
    loader.End(ItemPreviewOutcome::Previewed);
    EXPECT_EQ(dialog->previewState(), Dlg::PreviewState::NotLoaded);
}

TEST_F(PreviewDialogTest, AnAppointmentShowsItsFieldsAsPlainText) {
    Open(Kind::Calendar);
    engine::AppointmentPreviewRecord record;
    // Markup that a label with automatic text format could take for rich text. The label must show
    // the characters as they came and not treat them as an image to load.
    record.subject = "<img src=http://127.0.0.1/x>";
    record.location = "Room 5";
    record.start = 132'593'847'670'000'000u;
    dialog->ShowAppointment(record);
    loader.End(ItemPreviewOutcome::Previewed);
    EXPECT_EQ(calendar().subjectText()->text().toStdString(), record.subject);
    EXPECT_EQ(calendar().subjectText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(calendar().locationText()->text(), "Room 5");
    EXPECT_FALSE(calendar().startText()->text().isEmpty());
    // The record was given no end time, and an unset time shows as empty text, not as a default
    // date.
    EXPECT_TRUE(calendar().endText()->text().isEmpty());
}

TEST_F(PreviewDialogTest, AJournalRelabelsItsDialogOnlyAndATaskFillsTheTaskForm) {
    Open(Kind::Tasks);
    // The task and journal dialog is white.
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(Qt::white));
    // A journal entry uses five of the six rows, so the last label and value are empty. Its 150
    // minutes show as "2 hours", because the part of an hour left over is dropped.
    engine::JournalPreviewRecord journal;
    journal.subject = "Call";
    journal.type = "Phone call";
    journal.companies = "A,B";
    journal.duration = 150;
    journal.body = "<b>x</b>";
    dialog->ShowTaskJournal({10, journal});
    loader.End(ItemPreviewOutcome::Previewed);
    const char* journalLabels[] = {
        "Subject:", "Entry Type:", "Company:", "Start Time:", "Duration:", ""};
    const char* journalValues[] = {"Call", "Phone call", "A,B", "", "2 hours", ""};
    // The expected arrays hold six entries and the loop runs to kFieldCount, so a larger count
    // needs longer arrays or the loop reads past their end.
    for (int i = 0; i < CTasksJournalPreviewDlg::kFieldCount; ++i) {
        EXPECT_EQ(tasks().fieldLabel(i)->text().toStdString(), journalLabels[i]);
        EXPECT_EQ(tasks().fieldText(i)->text().toStdString(), journalValues[i]);
    }
    EXPECT_EQ(dialog->textView()->toPlainText(), "<b>x</b>");

    // A fresh dialog has to show the task labels again, which proves that the journal changed the
    // labels of its own dialog and nothing shared.
    Open(Kind::Tasks);
    engine::TaskPreviewRecord task;
    task.subject = "Lavar o carro";
    task.owner = "Ana";
    task.status = 2;
    task.percent = 100;
    dialog->ShowTaskJournal({12, task});
    loader.End(ItemPreviewOutcome::Previewed);
    const char* taskLabels[] = {
        "Subject:", "Due Date:", "Status:", "Start Date:", "% Complete:", "Owner:"};
    const char* taskValues[] = {"Lavar o carro", "", "Completed", "", "100 %", "Ana"};
    for (int i = 0; i < CTasksJournalPreviewDlg::kFieldCount; ++i) {
        EXPECT_EQ(tasks().fieldLabel(i)->text().toStdString(), taskLabels[i]);
        EXPECT_EQ(tasks().fieldText(i)->text().toStdString(), taskValues[i]);
    }
}

// Uses the same fixture for the dialog opened from a search hit. That dialog is made from a
// summary record instead of a bare handle, and its load ends through EndMail.
class MessageDialogTest : public PreviewDialogTest {
  protected:
    CPreviewMessageDlg& OpenHit(int kind, engine::ItemHandle item = kItem) {
        app::ItemSummaryRecord hit;
        hit.nKind = kind;
        hit.nItemRef = item;
        dialog = std::make_unique<CPreviewMessageDlg>(frame, loader, hit);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QCoreApplication::processEvents();
        return static_cast<CPreviewMessageDlg&>(*dialog);
    }
};

TEST_F(MessageDialogTest, AFoundMailShowsItsHeaderBodyAndAttachments) {
    CPreviewMessageDlg& dlg = OpenHit(1);
    ASSERT_EQ(loader.started, std::vector<engine::ItemHandle>{kItem});
    // The mail callback being set shows that the load went through StartPreviewSearchedItemThread
    // and not through the task and journal call.
    ASSERT_TRUE(loader.mailEnd);
    engine::ItemContentRecord mail;
    mail.strFrom = "Ana <ana@example.org>";
    mail.strTo = "Bo; Cy";
    mail.strSubject = "<b>Plans</b>";
    mail.strHtml = "<p>Hello <b>there</b></p>";
    mail.arrAttachmentNames = {"report.pdf"};
    // The file on disk has a different name from the one listed, as the list takes its names from
    // arrAttachmentNames.
    mail.arrAttachmentPaths = {Write("0report.pdf", QByteArray(64, '\0'))};
    dlg.ShowMailItem(mail);
    loader.EndMail(engine::SelectedMailOutcome::Shown);
    EXPECT_EQ(dlg.previewState(), Dlg::PreviewState::Shown);
    EXPECT_EQ(dlg.windowTitle(), "<b>Plans</b>");
    EXPECT_EQ(dlg.subjectText()->text(), "<b>Plans</b>");
    EXPECT_EQ(dlg.fromText()->text(), "Ana <ana@example.org>");
    EXPECT_EQ(dlg.toText()->toPlainText(), "Bo; Cy");
    // Without Cc only its label goes.
    EXPECT_FALSE(dlg.ccLabel()->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.ccText()->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.htmlView()->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.htmlView()->toPlainText().trimmed(), "Hello there");
    EXPECT_EQ(dlg.attachmentList()->count(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MessageDialogTest, AHitOfAnotherKindOrOfNoNodeLoadsNothingAndStaysEmpty) {
    // Each pair breaks one condition only: kind 8 with a good handle, then kind 1, which does
    // load, with a handle of no node.
    for (const auto& [kind, item] : {std::pair{8, kItem}, std::pair{1, engine::ItemHandle{}}}) {
        loader.started.clear();
        CPreviewMessageDlg& dlg = OpenHit(kind, item);
        EXPECT_TRUE(loader.started.empty());
        EXPECT_EQ(dlg.previewState(), Dlg::PreviewState::NotLoaded);
        // Unlike a load that failed, a hit that never started one gives no reason: the text view
        // stays hidden and the HTML view is empty.
        EXPECT_FALSE(dlg.textView()->isVisibleTo(&dlg));
        EXPECT_TRUE(dlg.htmlView()->toPlainText().trimmed().isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // No load is running, so Escape closes the dialog at once.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST_F(MessageDialogTest, AMailThatDidNotComeShowsWhy) {
    CPreviewMessageDlg& dlg = OpenHit(1);
    // A record of another kind is not this dialog's.
    dlg.ShowAppointment(engine::AppointmentPreviewRecord{});
    loader.EndMail(engine::SelectedMailOutcome::StaleHandle);
    EXPECT_EQ(dlg.previewState(), Dlg::PreviewState::NotLoaded);
    EXPECT_EQ(dlg.textView()->toPlainText(),
              "This item is no longer in the recovered mailbox. Scan the file again to open it.");
}

TEST_F(MessageDialogTest, AMailOfASourceThatChangedSaysSo) {
    CPreviewMessageDlg& dlg = OpenHit(1);
    // The failure text is passed through as given and put after the fixed words "could not be
    // read:".
    loader.EndMail(engine::SelectedMailOutcome::SourceReadFailed,
                   "the file changed after it was scanned");
    EXPECT_EQ(dlg.previewState(), Dlg::PreviewState::NotLoaded);
    EXPECT_EQ(dlg.textView()->toPlainText(),
              "The source file could not be read: the file changed after it was scanned");
}

}  // namespace
}  // namespace velmarq::ui
