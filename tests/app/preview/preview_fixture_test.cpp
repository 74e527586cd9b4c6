// Every appointment, task and mail of the sample files, opened in its preview dialog through the
// real window after either scan, shows what the engine sent for it; and every way a preview can
// end without its item ends it with the line that says why, leaving the recovery as it was.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/common/res_text.h"
#include "pst/item/decoded_item.h"
#include "tests/app/jobs/gated_engine_sink.h"
#include "tests/app/preview/preview_show.h"
#include "tests/app/shell/window_road.h"
#include "tests/support/fixtures.h"
#include "tests/support/preview_recording_sink.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/mail/attachment_rows.h"
#include "ui/mail/explorer1.h"
#include "ui/mail/my_rich_edit_ctrl.h"
#include "ui/previews/calendar_preview_dlg.h"
#include "ui/previews/item_preview_dlg.h"
#include "ui/previews/preview_message_dlg.h"
#include "ui/previews/preview_texts.h"
#include "ui/previews/tasks_journal_preview_dlg.h"

namespace velmarq::testing {
namespace {

using Dlg = ui::CItemPreviewDlg;
using State = Dlg::PreviewState;

// Scans sample files in the real window, opens preview dialogs on the items found, and compares
// the dialogs' fields with the records the engine delivered. SetUp puts a recording sink in front
// of the engine's own, so those records land in three lists shared with the fixture. A test loads
// a file, picks item handles from the window's folders, clears the lists, shows a dialog until its
// load has ended, and then compares. The outcome tests instead make the load fail, or hold it at a
// gate, and check that the recovery is unchanged or that closing waits. Engine strings are UTF-8,
// hence this conversion.
QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Line ends aside, as the text view keeps them.
QString Lines(QString text) {
    return text.remove(QLatin1Char('\r'));
}

// Joins the window, the recorded engine output and an optional gate. Load must run before the
// methods that read the frame's state.
class PreviewFixtureTest : public WindowRoadFixture {
  public:
    void SetUp() override {
        WindowRoadFixture::SetUp();
        // The gate is read when a sink is made, not here, so a test can load a file freely and set
        // the gate afterwards. The gate is the outermost sink: a call meets it first, then the
        // recorder, then the engine's own sink.
        wrapEngineSink = [this](std::shared_ptr<engine::EngineSink> inner) {
            std::shared_ptr<engine::EngineSink> sink = std::make_shared<PreviewRecordingSink>(
                std::move(inner), mails, appointments, tasksJournal);
            if (gate)
                sink = std::make_shared<GatedEngineSink>(gate, std::move(sink));
            return sink;
        };
    }

    // The file scanned through the window, then again by "Advance Scan" when asked.
    bool Load(const std::filesystem::path& file, bool advance) {
        Make();
        if (!OpenAndScan(file) || !Settle())
            return false;
        // Without the advance flag this is true at once. With it, the second scan starts after the
        // first has settled.
        return !advance || (AdvanceScan() && Settle());
    }

    // The items of the kind's own folders and those of those kinds filed among the mail of
    // other folders.
    template <class Items>
    std::vector<engine::ItemHandle> Handles(std::initializer_list<std::uint32_t> kinds) const {
        // A folder's items are a variant, so with Items other than MailChain at most one of the
        // two branches adds its rows. Called with MailChain, it would gather the rows of the
        // listed kinds twice.
        std::vector<engine::ItemHandle> found;
        for (const auto& folder : frame->state().folders()) {
            if (const auto* rows = std::get_if<Items>(&folder.pItems))
                for (const auto& row : *rows)
                    found.push_back(row.nItemRef);
            // Here the kind decides, since a mail folder may also hold, say, an appointment. Rows
            // in the kind's own chain above are taken without looking at it.
            if (const auto* mail = std::get_if<app::MailChain>(&folder.pItems))
                for (const auto& row : *mail)
                    if (std::find(kinds.begin(), kinds.end(), row.nKind) != kinds.end())
                        found.push_back(row.nItemRef);
        }
        return found;
    }
    std::vector<engine::ItemHandle> Appointments() const {
        return Handles<app::CalendarItems>({pst::ITEM_KIND_APPOINTMENT});
    }
    // Tasks and journal entries share one chain and one dialog, so a caller that wants tasks alone
    // has to sort them by the record that arrives.
    std::vector<engine::ItemHandle> TasksAndJournal() const {
        return Handles<app::TaskJournalItems>({pst::ITEM_KIND_TASK, pst::ITEM_KIND_JOURNAL});
    }

    template <class Items>
    engine::ItemHandle Find(const std::string& subject) const {
        return FindFiled<Items>(frame->state(), subject);
    }

    // Empties the lists in place. Replacing them with new ones would leave sinks already made
    // writing to the old lists.
    void Clear() {
        mails->clear();
        appointments->clear();
        tasksJournal->clear();
    }

    // The list shows the names the record holds, cleaned as the reading pane cleans them.
    static void ExpectAttachments(const Dlg& dialog, const engine::PreviewAttachmentList& list) {
        const auto* rows = dialog.attachmentList();
        // Equal counts keep the index below within both lists. A failure here leaves this helper,
        // not the test that called it.
        ASSERT_EQ(rows->count(), static_cast<int>(list.attachmentNames.size()));
        // Visibility is asked relative to the dialog, so the answer is about the label's own state
        // and not about whether the dialog is on screen.
        EXPECT_EQ(dialog.attachmentLabel()->isVisibleTo(&dialog), !list.attachmentNames.empty());
        for (int i = 0; i < rows->count(); ++i)
            EXPECT_EQ(rows->item(i)->text(),
                      ui::AttachmentListName(list.attachmentNames[static_cast<std::size_t>(i)]));
    }

    // A text body as its text, an RTF one in one of the views, none as an empty page.
    static void ExpectBody(const Dlg& dialog, const std::string& text, const std::string& rtf) {
        // Plain text comes first: when a record has both forms, the text view must be the one in
        // use.
        const bool inText = dialog.textView()->isVisibleTo(&dialog);
        if (!text.empty()) {
            ASSERT_TRUE(inText);
            // Carriage returns are dropped on both sides, so "a\r\nb" from the engine equals
            // "a\nb" from the view.
            EXPECT_EQ(Lines(dialog.textView()->toPlainText()), Lines(Text(text)));
        } else if (rtf.empty()) {
            // With no body at all, either the text view is hidden or it is up and empty.
            EXPECT_TRUE(!inText || dialog.textView()->toPlainText().isEmpty());
        }
    }

    // The recording sinks share ownership of these lists, so a sink that outlasts a test step
    // still has a valid place to write.
    std::shared_ptr<PreviewRecordingSink::Records> mails =
        std::make_shared<PreviewRecordingSink::Records>();
    std::shared_ptr<PreviewRecordingSink::Appointments> appointments =
        std::make_shared<PreviewRecordingSink::Appointments>();
    std::shared_ptr<PreviewRecordingSink::TasksJournal> tasksJournal =
        std::make_shared<PreviewRecordingSink::TasksJournal>();
    // Null means that loads run through without being held.
    std::shared_ptr<JobGate> gate;
};

struct ScanCase {
    const char* fixture;
    bool advance;
    std::size_t items;  // how many of the kind the scan lists
};

// Test names may hold letters, digits and underscores and must be unique within a suite.
// "unicode/iped-test_sample.pst" becomes "iped_test_sample_Normal". The folder is dropped, so two
// files with the same stem in different folders would clash under the same scan mode.
std::string CaseName(const ScanCase& c) {
    std::string name = std::filesystem::path(c.fixture).stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name + (c.advance ? "_Advance" : "_Normal");
}

class EveryAppointment : public PreviewFixtureTest,
                         public ::testing::WithParamInterface<ScanCase> {};

TEST_P(EveryAppointment, ShowsWhatTheEngineSent) {
    ASSERT_TRUE(Load(test::fixturePath(GetParam().fixture), GetParam().advance));
    const auto items = Appointments();
    // A wrong count is reported without stopping, so the items that were found are still checked.
    EXPECT_EQ(items.size(), GetParam().items);
    for (const engine::ItemHandle& item : items) {
        // Drops the record of the dialog before, so that the one record expected below belongs to
        // this item.
        Clear();
        ui::CCalendarPreviewDlg dialog(*frame, *frame, item, frame.get());
        ShowPreviewLoaded(*frame, dialog, state().m_hCalendarPreviewDlg);
        // The state and the count are asserted first because front() on an empty list is
        // undefined.
        ASSERT_EQ(dialog.previewState(), State::Shown);
        ASSERT_EQ(appointments->size(), 1u);
        const engine::AppointmentPreviewRecord& sent = appointments->front();
        SCOPED_TRACE(sent.subject);
        EXPECT_EQ(dialog.windowTitle(), Text(sent.subject));
        EXPECT_EQ(dialog.subjectText()->text(), Text(sent.subject));
        EXPECT_EQ(dialog.locationText()->text(), Text(sent.location));
        // The expected text comes from the shared formatter, so this checks that the right time
        // stands in the right field, not how a time is written.
        EXPECT_EQ(dialog.startText()->text(), ui::PreviewDateTimeText(sent.start));
        EXPECT_EQ(dialog.endText()->text(), ui::PreviewDateTimeText(sent.end));
        ExpectBody(dialog, sent.body, sent.rtfText);
        ExpectAttachments(dialog, sent.attachments);
        // A dialog refuses to close while loading, so this also shows that the load has let it go.
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(SampleFiles, EveryAppointment,
                         ::testing::Values(ScanCase{"unicode/aspose-source-all-kinds.pst", false,
                                                    1},
                                           ScanCase{"unicode/aspose-source-all-kinds.pst", true, 1},
                                           ScanCase{"unicode/iped-test_sample.pst", false, 6},
                                           ScanCase{"unicode/iped-test_sample.pst", true, 6},
                                           ScanCase{"unicode/java-libpst-dist-list.pst", false, 1},
                                           ScanCase{"unicode/java-libpst-dist-list.pst", true, 1}),
                         [](const auto& param) { return CaseName(param.param); });

class EveryTask : public PreviewFixtureTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(EveryTask, ShowsWhatTheEngineSent) {
    ASSERT_TRUE(Load(test::fixturePath(GetParam().fixture), GetParam().advance));
    // Counted by hand, as the handles below include journal entries.
    std::size_t tasks = 0;
    for (const engine::ItemHandle& item : TasksAndJournal()) {
        Clear();
        ui::CTasksJournalPreviewDlg dialog(*frame, *frame, item, frame.get());
        ShowPreviewLoaded(*frame, dialog, state().m_hTaskJournalPreviewDlg);
        ASSERT_EQ(dialog.previewState(), State::Shown);
        ASSERT_EQ(tasksJournal->size(), 1u);
        // Null for a journal entry. Such an item must still open and deliver one record, but its
        // fields are not compared here.
        const auto* task = std::get_if<engine::TaskPreviewRecord>(&tasksJournal->front().preview);
        if (!task)
            continue;
        ++tasks;
        SCOPED_TRACE(task->subject);
        EXPECT_EQ(dialog.windowTitle(), Text(task->subject));
        // The order is that of the dialog's field indexes: 0 subject, 1 due date, 2 status, 3
        // start date, 4 percent, 5 owner. A new field in the dialog needs its text here too, or
        // the loop reads past the array.
        const QString shown[] = {Text(task->subject),
                                 ui::TaskDateText(task->dueTime),
                                 ui::TaskStatusText(task->status),
                                 ui::TaskDateText(task->startTime),
                                 ui::TaskPercentText(task->percent),
                                 Text(task->owner)};
        for (int field = 0; field < ui::CTasksJournalPreviewDlg::kFieldCount; ++field)
            EXPECT_EQ(dialog.fieldText(field)->text(), shown[field]) << field;
        ExpectBody(dialog, task->body, task->rtfText);
        ExpectAttachments(dialog, task->attachments);
        // A file handed to another program comes from the private folder, readable by the user
        // alone, and holds something.
        for (const std::string& file : task->attachments.attachmentFiles) {
            // The word struct is required, because the function of the same name hides the type.
            struct stat info {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
            // The mask leaves the permission bits and removes the file type that st_mode also
            // carries.
            EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
            EXPECT_GT(info.st_size, 0) << file;
            // Compares the folder two levels above the file with the one above the temp folder.
            // For "T/p/a.doc" and a temp folder "T/q" both are "T".
            EXPECT_EQ(std::filesystem::path(file).parent_path().parent_path(),
                      state().m_szTempFolder.parent_path())
                << file;
        }
    }
    EXPECT_EQ(tasks, GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(SampleFiles, EveryTask,
                         ::testing::Values(ScanCase{"unicode/iped-test_sample.pst", false, 2},
                                           ScanCase{"unicode/iped-test_sample.pst", true, 2},
                                           ScanCase{"damaged/aspose-bbt-root-overwritten.pst",
                                                    false, 1}),
                         [](const auto& param) { return CaseName(param.param); });

class EveryMail : public PreviewFixtureTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(EveryMail, ShowsWhatTheEngineSent) {
    ASSERT_TRUE(Load(test::fixturePath(GetParam().fixture), GetParam().advance));
    std::size_t shownMails = 0;
    // The loop keeps references into the folders while dialogs open and load, so it relies on a
    // preview leaving the folder list alone.
    for (const auto& folder : state().folders()) {
        const auto* rows = std::get_if<app::MailChain>(&folder.pItems);
        if (!rows)
            continue;
        for (const auto& row : *rows) {
            // Kind 1 is mail. Items of other kinds filed in the same chain have their own dialogs.
            if (row.nKind != 1)
                continue;
            Clear();
            // This dialog takes a summary record rather than a bare handle. The reference and the
            // subject are enough for it to load the item.
            app::ItemSummaryRecord hit;
            hit.nItemRef = row.nItemRef;
            hit.strSubject = row.strSubject;
            state().m_nSelectedRow = 1;
            ui::CPreviewMessageDlg dialog(*frame, *frame, hit, frame.get());
            ShowPreviewLoaded(*frame, dialog, state().m_hSearchPreviewDlg);
            ASSERT_EQ(dialog.previewState(), State::Shown) << row.strSubject;
            ASSERT_EQ(mails->size(), 1u);
            const engine::ItemContentRecord& sent = mails->front();
            SCOPED_TRACE(sent.strSubject);
            ++shownMails;
            EXPECT_EQ(dialog.windowTitle(), Text(sent.strSubject));
            EXPECT_EQ(dialog.subjectText()->text(), Text(sent.strSubject));
            EXPECT_EQ(dialog.fromText()->text(), Text(sent.strFrom));
            EXPECT_EQ(dialog.toText()->toPlainText(), Text(sent.strTo));
            EXPECT_EQ(dialog.ccText()->toPlainText(), Text(sent.strCc));
            // The label goes away when there is no Cc, while the field itself is still compared,
            // as empty.
            EXPECT_EQ(dialog.ccLabel()->isVisibleTo(&dialog), !sent.strCc.empty());
            // A mail record keeps its attachment names in a field of its own, so they are wrapped
            // to use the shared check.
            engine::PreviewAttachmentList list;
            list.attachmentNames = sent.arrAttachmentNames;
            ExpectAttachments(dialog, list);
            // The body is compared when the record carries plain text, and the RTF argument is
            // left empty.
            if (!sent.strText.empty())
                ExpectBody(dialog, sent.strText, {});
        }
    }
    EXPECT_EQ(shownMails, GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    SampleFiles, EveryMail,
    ::testing::Values(ScanCase{"unicode/aspose-source-all-kinds.pst", false, 15},
                      ScanCase{"unicode/aspose-source-all-kinds.pst", true, 15},
                      ScanCase{"unicode/ruby-msg-attachAndInline.pst", false, 1},
                      ScanCase{"unicode/ruby-msg-msgInMsg.pst", false, 1},
                      ScanCase{"unicode/pstsdk-submessage.pst", false, 1}),
    [](const auto& param) { return CaseName(param.param); });

TEST_F(PreviewFixtureTest, TheSpotValuesOfTheSampleFileInTheirZones) {
    ASSERT_TRUE(Load(test::fixturePath("unicode/iped-test_sample.pst"), false));
    {
        // The block destroys the task dialog before the appointment's is opened.
        ui::CTasksJournalPreviewDlg dialog(
            *frame, *frame,
            Find<app::TaskJournalItems>(
                "Beber chá mate da dona Azeneide e escrever crítica em site"),
            frame.get());
        ShowPreviewLoaded(*frame, dialog, state().m_hTaskJournalPreviewDlg);
        // A task without a due date leaves the field blank instead of showing some default date.
        EXPECT_EQ(dialog.fieldText(1)->text(), "");
        EXPECT_EQ(dialog.fieldText(2)->text(), "Not Started");
        // The task stores 0 %: said, not left blank.
        EXPECT_EQ(dialog.fieldText(4)->text(), "0 %");
    }
    ui::CCalendarPreviewDlg dialog(*frame, *frame, Find<app::CalendarItems>("TERMINAR TESTE PST"),
                                   frame.get());
    ShowPreviewLoaded(*frame, dialog, state().m_hCalendarPreviewDlg);
    // The trailing space is part of the stored location and must not be trimmed.
    EXPECT_EQ(dialog.locationText()->text(), "em casa ");
}

// ---- Previews that end without their item ----

// What a preview must leave as it was: the counts, the log and the rows.
struct RecoverySnapshot {
    app::KindCounts counts;
    std::size_t logRows = 0;
    std::size_t folders = 0;

    // Compares eight values through tuples of references. A count missing from the list would
    // change unnoticed, so a new one must be added there. The lambda takes its argument by
    // reference, since a copy would leave the tuple pointing at a dead object.
    bool operator==(const RecoverySnapshot& other) const {
        const auto tie = [](const RecoverySnapshot& s) {
            return std::tie(s.counts.m_nMailCount, s.counts.m_nContactCount,
                            s.counts.m_nCalendarCount, s.counts.m_nTaskCount,
                            s.counts.m_nJournalCount, s.counts.m_nNoteCount, s.logRows, s.folders);
        };
        return tie(*this) == tie(other);
    }
};

class PreviewOutcomeTest : public PreviewFixtureTest {
  public:
    RecoverySnapshot Snapshot() const {
        return {frame->state().Counts(), app::CVelmarqApp::instance()->m_arrLogInfo.size(),
                frame->state().folders().size()};
    }

    // The sample file copied where the test may rename or damage it.
    std::filesystem::path Copy(const char* fixture) {
        const std::filesystem::path copy =
            std::filesystem::path(work.path().toStdString()) / "copy.pst";
        // The name is fixed, so a second copy in the same test replaces the first.
        std::filesystem::copy_file(test::fixturePath(fixture), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        return copy;
    }

    // The dialog ends its load with `line`, frees its close button, and changes nothing else.
    void ExpectNotLoaded(Dlg& dialog, QPointer<QWidget>& target, const QString& line) {
        // Taken before the dialog is shown, so that anything the failed load changes shows up as a
        // difference.
        const RecoverySnapshot before = Snapshot();
        ShowPreviewLoaded(*frame, dialog, target);
        EXPECT_EQ(dialog.previewState(), State::NotLoaded);
        // The reason appears in the text view, in the place of a body.
        EXPECT_EQ(dialog.textView()->toPlainText(), line);
        EXPECT_TRUE(dialog.textView()->isVisibleTo(&dialog));
        EXPECT_TRUE(Snapshot() == before);
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible());
    }

    // Made anew for each test and removed with its contents when the fixture is destroyed.
    QTemporaryDir work;
};

// The lines are spelled out here instead of being fetched from the program, so a change of wording
// fails the tests.
const QString kStaleLine =
    "This item is no longer in the recovered mailbox. Scan the file again to open it.";
const QString kNotDecodedLine = "This item could not be read from the file: its data is damaged.";
const QString kWrongKindLine = "This item cannot be shown in this window.";

TEST_F(PreviewOutcomeTest, AnItemOfTheScanBeforeIsNoLongerThere) {
    const std::filesystem::path file = test::fixturePath("unicode/iped-test_sample.pst");
    ASSERT_TRUE(Load(file, false));
    const engine::ItemHandle task = Find<app::TaskJournalItems>("Lavar o carro do Senhor Miyazaki");
    // The same file is scanned again, so the item exists as before. The handle is stale because it
    // belongs to the earlier scan, not because the item is gone.
    ASSERT_TRUE(OpenAndScan(file) && Settle());
    ui::CTasksJournalPreviewDlg dialog(*frame, *frame, task, frame.get());
    ExpectNotLoaded(dialog, state().m_hTaskJournalPreviewDlg, kStaleLine);
}

TEST_F(PreviewOutcomeTest, ASourceRenamedAfterTheScanCannotBeOpened) {
    const std::filesystem::path file = Copy("unicode/iped-test_sample.pst");
    ASSERT_TRUE(Load(file, false));
    // The subject can still be found after this, because the lookup reads the window's state and
    // not the file. The dialog's load needs the file and gets ENOENT for the old path.
    std::filesystem::rename(file, file.string() + ".moved");
    ui::CCalendarPreviewDlg dialog(*frame, *frame, Find<app::CalendarItems>("TERMINAR TESTE PST"),
                                   frame.get());
    ExpectNotLoaded(dialog, state().m_hCalendarPreviewDlg, ui::SourceUnreadableLine(file, ENOENT));
}

TEST_F(PreviewOutcomeTest, AnItemWhoseDataWasDamagedAfterTheScanIsNotDecoded) {
    const std::filesystem::path file = Copy("unicode/iped-test_sample.pst");
    ASSERT_TRUE(Load(file, false));
    const engine::ItemHandle task = Find<app::TaskJournalItems>("Lavar o carro do Senhor Miyazaki");
    // The bytes of the item's data block overwritten in the file the scan's index still names.
    const auto index = state().CurrentIndex();
    ASSERT_NE(index, nullptr);
    // Goes from the handle to the node and from there to its data block, whose offset and length
    // tell where to write. Both steps are asserted, as a null node or a missing block would give
    // no place to damage.
    const pst::NodeRecord* node = engine::ResolveItemHandle(*index, task);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->dataBlock, pst::kNoBlock);
    const pst::BlockRef& block = index->block(node->dataBlock);
    // The file keeps the time the scan saw, so that only the damage, not a changed file, is met.
    const auto scannedTime = std::filesystem::last_write_time(file);
    {
        // Opening for reading and writing keeps the content, while writing alone would truncate
        // the file. The block closes the stream, so the bytes are flushed before the time is set
        // back below.
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(static_cast<std::streamoff>(block.ib));
        // Exactly as many bytes as the block holds, so its neighbours and the file's length stay
        // as they were.
        const std::string junk(block.cb, '\x5a');
        out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    // Must come after the write, which itself moves the time forward.
    std::filesystem::last_write_time(file, scannedTime);
    ui::CTasksJournalPreviewDlg dialog(*frame, *frame, task, frame.get());
    ExpectNotLoaded(dialog, state().m_hTaskJournalPreviewDlg, kNotDecodedLine);
}

TEST_F(PreviewOutcomeTest, AnItemOfAnotherKindIsNotShownInTheDialog) {
    ASSERT_TRUE(Load(test::fixturePath("unicode/aspose-source-all-kinds.pst"), false));
    // Contacts, distribution lists and notes, wherever they were filed.
    const auto others = Handles<app::ContactItems>(
        {pst::ITEM_KIND_CONTACT, pst::ITEM_KIND_DIST_LIST, pst::ITEM_KIND_STICKY_NOTE});
    ASSERT_FALSE(others.empty());
    // Each of these items is readable, so the refusal comes from its kind and leaves the recovery
    // unchanged every time.
    for (const engine::ItemHandle& contact : others) {
        ui::CTasksJournalPreviewDlg dialog(*frame, *frame, contact, frame.get());
        ExpectNotLoaded(dialog, state().m_hTaskJournalPreviewDlg, kWrongKindLine);
    }
    // A task given to the appointment's dialog goes nowhere: the task dialog is not open.
    ASSERT_TRUE(OpenAndScan(test::fixturePath("unicode/iped-test_sample.pst")) && Settle());
    const auto tasks = TasksAndJournal();
    ASSERT_FALSE(tasks.empty());
    ui::CCalendarPreviewDlg dialog(*frame, *frame, tasks.front(), frame.get());
    ExpectNotLoaded(dialog, state().m_hCalendarPreviewDlg, kWrongKindLine);
}

TEST_F(PreviewOutcomeTest, ADialogHeldInItsLoadRefusesToCloseAndMayStillBeDestroyed) {
    ASSERT_TRUE(Load(test::fixturePath("unicode/java-libpst-dist-list.pst"), false));
    const engine::ItemHandle item = Find<app::CalendarItems>("Test appointment");
    // Set after the load, so the scan ran without it and the preview's sink is the one held.
    gate = std::make_shared<JobGate>(1);
    auto dialog = std::make_unique<ui::CCalendarPreviewDlg>(*frame, *frame, item, frame.get());
    // Registered and shown by hand, because the helper used elsewhere returns once the load has
    // ended, and this one is held.
    state().m_hCalendarPreviewDlg = dialog.get();
    dialog->show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
    EXPECT_EQ(dialog->previewState(), State::Loading);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    // Three ways to close are tried: reject, close and the Escape key. The key is sent directly,
    // so it has been handled when the visibility is checked.
    dialog->reject();
    dialog->close();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &escape);
    EXPECT_TRUE(dialog->isVisible());

    // Gone while its item is on the way: the item finds no dialog and the files stay with the
    // frame.
    dialog.reset();
    // The frame's pointer is a QPointer, which turns null when its dialog is destroyed, so the
    // arriving item finds nothing to call.
    EXPECT_TRUE(state().m_hCalendarPreviewDlg.isNull());
    // Closing the window waits for the loader like for any job, and asks once it has ended.
    frame->OnClose();
    // Counted while the job is still held, so the one question expected after the release can be
    // told from earlier ones.
    const auto asked = AskedTexts().size();
    // The answer is scripted before the release because the question follows as soon as the job
    // ends. Answering no keeps the window for the scan below.
    messages.scripted.script({app::kAnswerNo});
    gate->Release();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return AskedTexts().size() == asked + 1; }));
    EXPECT_EQ(AskedTexts().back(), app::ResText(357));
    EXPECT_FALSE(frame->taskPreviewThread().has_value());
    // The wait cursor must be taken back even though the dialog that was loading no longer exists.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(appointments->size(), 1u);
    // A copy of the paths, used both before and after the next scan.
    const auto files = appointments->front().attachments.attachmentFiles;
    EXPECT_EQ(files.size(), 2u);
    for (const std::string& file : files)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    // The next scan lets them go.
    gate.reset();
    ASSERT_TRUE(OpenAndScan(test::fixturePath("unicode/java-libpst-dist-list.pst")) && Settle());
    for (const std::string& file : files)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

}  // namespace
}  // namespace velmarq::testing
