// Journal entries, tasks and appointments of the shapes no sample file holds, written into new
// files by our own PST writer, scanned through the window and opened in the preview dialogs: each
// dialog shows what was written, as the dialogs' formatters put it, whatever the file's layout
// and the scan; a body never fetches from the network nor touches the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/res_text.h"
#include "store/model/rtf_wrap.h"
#include "store/rtf/rtf_reader.h"
#include "tests/app/preview/preview_show.h"
#include "tests/app/shell/window_road.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/engine/write/written_item.h"
#include "tests/support/counting_server.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/mail/attachment_rows.h"
#include "ui/mail/explorer1.h"
#include "ui/previews/calendar_preview_dlg.h"
#include "ui/previews/preview_message_dlg.h"
#include "ui/previews/preview_texts.h"
#include "ui/previews/tasks_journal_preview_dlg.h"

namespace velmarq::testing {
namespace {

using engine::test::FileTimeAt;
using engine::test::MailItemBuilder;
using engine::test::StoredDouble;
using engine::test::StoredFileTime;
using Dlg = ui::CItemPreviewDlg;

// Items are built in memory, written to a PST file in a temporary directory, scanned through the
// main window, found again by subject and opened in their dialog. The same constants and case
// tables feed both the writing and the expected values, so a changed case changes both sides.
// Handles come from the scan, so the order is fixed: write, scan, look up, then show. ExpectBody
// and ExpectFields do the comparing for the tasks, journal entries and appointments, and the last
// test also counts connections to a local server.
constexpr char kRtfBody[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
    "\\pard\\plain\\f0\\fs20 The figures are {\\b final}, {\\i nearly} all checked.\\par "
    "Regards\\par }";

// 2021-03-04 05:06:07 and 06:36:07 UTC; task dates are stored as the local date at midnight.
constexpr std::uint64_t kStart = engine::test::kMarch2021;
constexpr std::uint64_t kEnd = engine::test::kMarch2021Later;
// FileTimeAt takes Unix seconds. Both values divide evenly by 86400, into 18737 and 18745 days, so
// they fall on midnight and lie eight days apart.
const std::uint64_t kTaskStart = FileTimeAt(1'618'876'800);  // 2021-04-20 00:00
const std::uint64_t kTaskDue = FileTimeAt(1'619'568'000);    // 2021-04-28 00:00

// Puts the RTF into the container of the compressed RTF property without compressing it, so the
// test needs no compressor.
std::vector<std::uint8_t> RtfValue(const std::string& rtf) {
    const auto wrapped = store::wrapUncompressedRtf(rtf);
    return {wrapped.begin(), wrapped.end()};
}

// The bytes depend on the name alone, so ExpectAttachments can work out again what each file must
// hold. "README" gives 48 zero bytes and 6 characters, 54 in all.
std::vector<std::uint8_t> AttachmentBytes(const std::string& name) {
    // Content of no known type: the icon comes from the name.
    std::vector<std::uint8_t> bytes(48 + name.size(), 0);
    // The name at the end makes the contents differ between attachments, so files that changed
    // places would be noticed.
    for (std::size_t i = 0; i < name.size(); ++i)
        bytes[48 + i] = static_cast<std::uint8_t>(name[i]);
    return bytes;
}

// An item of that kind with a subject, a body (plain or RTF) and attachments of those names.
pst::DecodedItem WrittenItem(std::uint32_t kind, const std::string& subject,
                             const std::string& body, const std::string& rtf,
                             const std::vector<std::string>& attachments) {
    MailItemBuilder built;
    built.kind(kind).messageClass(std::nullopt).subject(subject);
    // An empty string leaves the property out instead of writing an empty one, so an item can have
    // a plain body, an RTF body or neither.
    if (!body.empty())
        built.body(body);
    if (!rtf.empty())
        built.compressedRtf(RtfValue(rtf));
    for (const std::string& name : attachments)
        built.attachment(name, AttachmentBytes(name));
    return built.build();
}

// The text a page of HTML shows.
QString PageText(const std::string& html) {
    // Sends the HTML through the same kind of document a text view uses, so markup and white space
    // are reduced in the same way on both sides of a comparison.
    QTextDocument page;
    page.setHtml(QString::fromStdString(html));
    return page.toPlainText();
}

// What a dialog shows of an item written with that body and those attachments.
struct ShownBody {
    // An empty member means that the item was written without it. ExpectBody looks at the plain
    // body first, then the RTF, and takes both empty as an item with no body.
    std::string body;
    std::string rtf;
    std::vector<std::string> attachments;
};

class PreviewWrittenTest : public WindowRoadFixture {
  public:
    // The assertions leave only this function when they fail; the calling test goes on to its next
    // line.
    void Scan(const std::filesystem::path& file) {
        Make();
        ASSERT_TRUE(OpenAndScan(file));
        ASSERT_TRUE(Settle());
    }

    // Checks that one of the two views is up, by the kind of body written. isVisibleTo asks
    // whether the view would show inside the dialog, whatever the state of the dialog's own
    // window.
    void ExpectBody(const Dlg& dialog, const ShownBody& expected) {
        if (!expected.body.empty()) {
            // Plain text shows as the characters it is, markup included.
            EXPECT_TRUE(dialog.textView()->isVisibleTo(&dialog));
            EXPECT_FALSE(dialog.htmlView()->isVisibleTo(&dialog));
            EXPECT_EQ(dialog.textView()->toPlainText().toStdString(), expected.body);
        } else if (!expected.rtf.empty()) {
            EXPECT_TRUE(dialog.htmlView()->isVisibleTo(&dialog));
            EXPECT_FALSE(dialog.textView()->isVisibleTo(&dialog));
            // The expected text comes from the store's own RTF reader, so this compares the dialog
            // with the reader, not the reader with the RTF.
            const store::RtfContent converted = store::readRtfForDisplay(expected.rtf);
            EXPECT_EQ(dialog.htmlView()->toPlainText().toStdString(),
                      PageText(converted.text).toStdString());
            // Two empty texts would also be equal above; a word known to be in kRtfBody rules that
            // out.
            EXPECT_TRUE(dialog.htmlView()->toPlainText().contains(QStringLiteral("final")));
        } else {
            // With no body the HTML view is the one shown, and it is blank.
            EXPECT_TRUE(dialog.htmlView()->isVisibleTo(&dialog));
            EXPECT_TRUE(dialog.htmlView()->toPlainText().isEmpty());
        }
        ExpectAttachments(dialog, expected.attachments);
    }

    // The rows name the attachments, with the icon of the name's extension (the whole name
    // without a dot) or the attachments' own; each file holds what was written.
    void ExpectAttachments(const Dlg& dialog, const std::vector<std::string>& names) {
        EXPECT_EQ(dialog.attachmentLabel()->isVisibleTo(&dialog), !names.empty());
        const ui::CListCtrlHiddenSB& rows = *dialog.attachmentList();
        // Both sizes are asserted, not just expected, because the loop indexes the rows and the
        // files by the names' positions.
        ASSERT_EQ(rows.count(), static_cast<int>(names.size()));
        ASSERT_EQ(dialog.attachmentFiles().size(), names.size());
        const app::FileTypeIcons& icons = frame->fileTypeIcons();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int row = static_cast<int>(i);
            EXPECT_EQ(rows.item(row)->text().toStdString(),
                      ui::AttachmentListName(names[i]).toStdString());
            const QString name = QString::fromStdString(names[i]);
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            // Only the last dot counts: "report.pdf" is looked up as ".pdf", "a.b.c" as ".c", and
            // "README", which has no dot, as the whole name.
            const int icon = icons.FindExtensionIconIndex(dot < 0 ? name : name.mid(dot));
            // A negative index means that no icon is known for the extension, and the row then
            // carries the base index of the attachments' own icons.
            EXPECT_EQ(rows.item(row)->data(Qt::UserRole).toInt(),
                      icon >= 0 ? icon : icons.attachIconBase())
                << names[i];
            QFile file(QString::fromStdString(dialog.attachmentFiles()[i].string()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << names[i];
            const std::vector<std::uint8_t> bytes = AttachmentBytes(names[i]);
            // Compared byte for byte with its length, so the zeros at the front must survive as
            // well: "report.pdf" makes a file of 58 bytes.
            EXPECT_EQ(file.readAll(), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size())));
        }
    }

    // The task and journal dialog's field names and values, top to bottom.
    using Fields = std::array<QString, ui::CTasksJournalPreviewDlg::kFieldCount>;
    // The strings are compared as std::string so that a failure prints readable text, and the
    // index added to the message tells which field it was.
    static void ExpectFields(const ui::CTasksJournalPreviewDlg& dialog, const Fields& labels,
                             const Fields& values) {
        for (int i = 0; i < ui::CTasksJournalPreviewDlg::kFieldCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            EXPECT_EQ(dialog.fieldLabel(i)->text().toStdString(), labels[at].toStdString()) << i;
            EXPECT_EQ(dialog.fieldText(i)->text().toStdString(), values[at].toStdString()) << i;
        }
    }

    // A member of the fixture, so the directory lasts for the whole test. The file must still be
    // there after the scan, because a preview reads the item from the source again.
    velmarq::test::TempDir written;
};

// ---- Journal entries: bodies, attachments and the duration's steps.

struct JournalCase {
    // The duration is in minutes. The shown text is a literal, kept apart from the formatter that
    // ExpectFields relies on.
    const char* subject;
    ShownBody shown;
    std::int32_t duration;
    const char* durationShown;
};

// The values sit on both sides of each change of unit, and the division drops the rest: 150
// minutes show as 2 hours, 1439 as 23 hours, 1440 as 1 day, 7200 as 5 days, 10079 as 6 days and
// 10080 as 1 week. Minutes keep their plural even for 1, and 0 shows as nothing. Subjects must
// stay unique, since the lookup returns the first match.
const JournalCase kJournals[] = {
    {"Markup in plain text", {"<b>x</b>", "", {}}, 1, "1 minutes"},
    {"Notes in RTF", {"", kRtfBody, {}}, 150, "2 hours"},
    {"Files of the call", {"", kRtfBody, {"report.pdf", "README", "a.b.c"}}, 7200, "5 days"},
    {"Under an hour", {"Short", "", {}}, 59, "59 minutes"},
    {"An hour", {"", "", {}}, 60, "1 hour"},
    {"Just under a day", {"", "", {}}, 1439, "23 hours"},
    {"A day", {"", "", {}}, 1440, "1 day"},
    {"Three days", {"", "", {}}, 4320, "3 days"},
    {"Almost a week", {"", "", {}}, 10079, "6 days"},
    {"A week", {"", "", {}}, 10080, "1 week"},
    {"Three weeks", {"", "", {}}, 30240, "3 weeks"},
    {"No duration", {"", "", {}}, 0, ""},
};

pst::DecodedItem WrittenJournal(const JournalCase& c) {
    pst::DecodedItem item = WrittenItem(pst::ITEM_KIND_JOURNAL, c.subject, c.shown.body,
                                        c.shown.rtf, c.shown.attachments);
    item.pJournal = std::make_unique<pst::JournalRecord>();
    item.pJournal->pftLogStart = StoredFileTime(kStart);
    item.pJournal->pftLogEnd = StoredFileTime(kEnd);
    item.pJournal->pszLogType = "Phone call";
    item.pJournal->nLogDuration = c.duration;
    // A property with several values; the dialog shows them in one field, joined by a comma
    // without a space.
    item.pJournal->pbCompanies = pst::RawValue(engine::test::MultiValueUtf16({"Acme", "Globex"}));
    return item;
}

TEST_F(PreviewWrittenTest, JournalEntriesShowTheirFieldsBodiesAndAttachments) {
    std::vector<pst::DecodedItem> items;
    for (const JournalCase& c : kJournals)
        items.push_back(WrittenJournal(c));
    // The pointers are taken only once items has stopped growing, because a push_back that
    // reallocates would leave the earlier ones dangling.
    std::vector<const pst::DecodedItem*> entries;
    for (const pst::DecodedItem& item : items)
        entries.push_back(&item);
    const std::filesystem::path file = written.path() / "journal.pst";
    ASSERT_TRUE(engine::test::WriteItemsFile(file, store::PstFormat::Unicode,
                                             {{"Journal", "IPF.Journal", entries}}));
    Scan(file);
    // The user's clipboard outlives every body shown.
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's own text"));

    // The task dialog is shared by both kinds, and a journal entry leaves its last field without a
    // label or a value.
    const Fields labels = {app::ResText(234), app::ResText(236), app::ResText(239),
                           app::ResText(242), app::ResText(245), QString()};
    for (const JournalCase& c : kJournals) {
        SCOPED_TRACE(c.subject);
        const engine::ItemHandle item = FindFiled<app::TaskJournalItems>(state(), c.subject);
        ui::CTasksJournalPreviewDlg dialog(*frame, *frame, item, frame.get());
        ShowPreviewLoaded(*frame, dialog, state().m_hTaskJournalPreviewDlg);
        ASSERT_EQ(dialog.previewState(), Dlg::PreviewState::Shown);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.subject);
        // The start time and the duration go through the dialog's own formatters, so these entries
        // check that the right value sits in the right field.
        const Fields values = {
            QString::fromUtf8(c.subject),        QStringLiteral("Phone call"),
            QStringLiteral("Acme,Globex"),       ui::PreviewDateTimeText(engine::FileTime{kStart}),
            ui::JournalDurationText(c.duration), QString()};
        ExpectFields(dialog, labels, values);
        // The literal checks the formatter itself, which the comparison above cannot do because it
        // uses the formatter on both sides.
        EXPECT_EQ(dialog.fieldText(4)->text().toStdString(), c.durationShown);
        ExpectBody(dialog, c.shown);
        // Checked for every case, after its body and attachments have been loaded and shown.
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "the user's own text");
        // Just one case, "Files of the call", has both RTF and attachments, so the picture is
        // taken once and not overwritten.
        if (!c.shown.rtf.empty() && !c.shown.attachments.empty())
            ShootWindow(dialog, dialog.frameGeometry(), QStringLiteral("preview-journal.png"));
    }
}

// ---- A task and an appointment, in either layout, through both scans.

constexpr char kTaskSubject[] = "Send the figures";
constexpr char kAppointmentSubject[] = "Budget review";
const ShownBody kTaskBody{"", kRtfBody, {}};
// "minutes" has no dot, so its icon is looked up by the whole name; the task above covers the case
// of no attachments, where the label must be hidden.
const ShownBody kAppointmentBody{"", kRtfBody, {"agenda.pdf", "minutes"}};

pst::DecodedItem WrittenTask() {
    pst::DecodedItem item = WrittenItem(pst::ITEM_KIND_TASK, kTaskSubject, kTaskBody.body,
                                        kTaskBody.rtf, kTaskBody.attachments);
    item.pTask = std::make_unique<pst::TaskRecord>();
    item.pTask->pftTaskStartDate = StoredFileTime(kTaskStart);
    item.pTask->pftTaskDueDate = StoredFileTime(kTaskDue);
    item.pTask->nTaskStatus = 3;
    // Stored as a fraction and shown from a whole percentage: 0.3 becomes 30, which the formatter
    // puts as "25 %".
    item.pTask->pdPercentComplete = StoredDouble(0.3);
    item.pTask->pszTaskOwner = "Ann Berg";
    return item;
}

pst::DecodedItem WrittenAppointment() {
    pst::DecodedItem item =
        WrittenItem(pst::ITEM_KIND_APPOINTMENT, kAppointmentSubject, kAppointmentBody.body,
                    kAppointmentBody.rtf, kAppointmentBody.attachments);
    item.pAppointment = std::make_unique<pst::AppointmentRecord>();
    item.pAppointment->pftStart = StoredFileTime(kStart);
    item.pAppointment->pftEnd = StoredFileTime(kEnd);
    item.pAppointment->pszLocation = "Room 7";
    return item;
}

// The parameter is the layout the file is written in. Both checks look their item up again on each
// call, so they can be repeated after another scan, when handles from the earlier one may be
// stale.
class WrittenInEachLayout : public PreviewWrittenTest,
                            public ::testing::WithParamInterface<store::PstFormat> {
  public:
    void ExpectTask() {
        const engine::ItemHandle item = FindFiled<app::TaskJournalItems>(state(), kTaskSubject);
        ui::CTasksJournalPreviewDlg dialog(*frame, *frame, item, frame.get());
        ShowPreviewLoaded(*frame, dialog, state().m_hTaskJournalPreviewDlg);
        ASSERT_EQ(dialog.previewState(), Dlg::PreviewState::Shown);
        EXPECT_EQ(dialog.windowTitle(), kTaskSubject);
        // Literal labels, in the order of the rows: the due date stands above the start date, and
        // the values below must keep that order.
        const Fields labels = {
            "Subject:", "Due Date:", "Status:", "Start Date:", "% Complete:", "Owner:"};
        const Fields values = {kTaskSubject,
                               ui::TaskDateText(engine::FileTime{kTaskDue}),
                               ui::TaskStatusText(3),
                               ui::TaskDateText(engine::FileTime{kTaskStart}),
                               ui::TaskPercentText(30),
                               QStringLiteral("Ann Berg")};
        ExpectFields(dialog, labels, values);
        // These literals pin down what the formatters produce, since the values above were made
        // with the same functions.
        EXPECT_EQ(dialog.fieldText(1)->text(), "04/28/2021");
        EXPECT_EQ(dialog.fieldText(2)->text(), "Waiting on someone else");
        EXPECT_EQ(dialog.fieldText(3)->text(), "04/20/2021");
        EXPECT_EQ(dialog.fieldText(4)->text(), "25 %");
        ExpectBody(dialog, kTaskBody);
    }

    void ExpectAppointment() {
        const engine::ItemHandle item = FindFiled<app::CalendarItems>(state(), kAppointmentSubject);
        ui::CCalendarPreviewDlg dialog(*frame, *frame, item, frame.get());
        ShowPreviewLoaded(*frame, dialog, state().m_hCalendarPreviewDlg);
        ASSERT_EQ(dialog.previewState(), Dlg::PreviewState::Shown);
        EXPECT_EQ(dialog.windowTitle(), kAppointmentSubject);
        EXPECT_EQ(dialog.subjectText()->text(), kAppointmentSubject);
        EXPECT_EQ(dialog.locationText()->text(), "Room 7");
        // Start and end are 90 minutes apart, so two fields that changed places would not match.
        EXPECT_EQ(dialog.startText()->text(), ui::PreviewDateTimeText(engine::FileTime{kStart}));
        EXPECT_EQ(dialog.endText()->text(), ui::PreviewDateTimeText(engine::FileTime{kEnd}));
        ExpectBody(dialog, kAppointmentBody);
    }
};

TEST_P(WrittenInEachLayout, ATaskAndAnAppointmentShowAsWrittenAfterEitherScan) {
    // Both items stay in scope while the file is written, because the folder lists hold pointers
    // to them.
    const pst::DecodedItem task = WrittenTask();
    const pst::DecodedItem appointment = WrittenAppointment();
    const std::filesystem::path file = written.path() / "kinds.pst";
    ASSERT_TRUE(engine::test::WriteItemsFile(
        file, GetParam(),
        {{"Tasks", "IPF.Task", {&task}}, {"Calendar", "IPF.Appointment", {&appointment}}}));
    Scan(file);
    // The state's number for the kind of file: 1 for the ANSI layout, 2 for Unicode.
    const int pstKind = GetParam() == store::PstFormat::Ansi ? 1 : 2;
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "advance scan" : "normal scan");
        // The normal scan has already been made by Scan above, so only the second round starts
        // one, in the same window and on the same file.
        if (advance) {
            ASSERT_TRUE(AdvanceScan() && Settle());
        }
        // A preview picks its index by these two values, so they are asserted first; otherwise the
        // checks below could be running against the wrong scan.
        ASSERT_EQ(state().m_nPstKind, pstKind);
        ASSERT_EQ(state().m_bAdvanceScan, advance);
        ExpectTask();
        ExpectAppointment();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WrittenInEachLayout,
                         ::testing::Values(store::PstFormat::Unicode, store::PstFormat::Ansi),
                         [](const auto& p) {
                             // The returned text becomes the end of the test's name, where gtest
                             // accepts only letters, digits and underscores.
                             return p.param == store::PstFormat::Ansi ? "Ansi" : "Unicode";
                         });

// ---- Bodies that name a server: nothing reaches it.

// The addresses the HTML views refused while this lives.
class RefusedAddresses {
  public:
    // The hook is set on the class, not on one view, so it hears from the views of both dialogs,
    // and a second object alive at the same time would replace it.
    RefusedAddresses() {
        ui::CExplorer1::SetRefusedResourceHook([this](const QUrl& url) { urls.push_back(url); });
    }
    // The hook holds this object's address, so it has to be removed before the object goes away.
    ~RefusedAddresses() { ui::CExplorer1::SetRefusedResourceHook(nullptr); }
    // A copy would get its own list while the hook went on filling the first one, and its
    // destructor would remove the hook too early.
    RefusedAddresses(const RefusedAddresses&) = delete;
    RefusedAddresses& operator=(const RefusedAddresses&) = delete;

    std::vector<QUrl> urls;
};

TEST_F(PreviewWrittenTest, BodiesThatNameAServerFetchNothing) {
    CountingServer server;
    const RefusedAddresses refused;
    const QUrl address(server.base() + QStringLiteral("/x"));
    const std::string picture = "<img src=\"" + address.toString().toStdString() + "\">";
    const pst::DecodedItem journal = [&] {
        // The fromhtml mark says that this RTF wraps an HTML page whose tags sit in the htmltag
        // groups, so the picture reaches the view as a real img tag and not as text.
        const std::string rtf =
            "{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag64 <p>}Remote picture"
            "{\\*\\htmltag84 " +
            picture + "}{\\*\\htmltag72 </p>}}";
        pst::DecodedItem item = WrittenItem(pst::ITEM_KIND_JOURNAL, "Page in RTF", "", rtf, {});
        // An empty record is enough here: the test looks at the body alone.
        item.pJournal = std::make_unique<pst::JournalRecord>();
        return item;
    }();
    const pst::DecodedItem mail =
        MailItemBuilder()
            .subject("Page in HTML")
            .html("<html><body><p>Remote picture " + picture + "</p></body></html>")
            .build();
    const std::filesystem::path file = written.path() / "pages.pst";
    ASSERT_TRUE(engine::test::WriteItemsFile(
        file, store::PstFormat::Unicode,
        {{"Journal", "IPF.Journal", {&journal}}, {"Inbox", "IPF.Note", {&mail}}}));
    Scan(file);

    // This dialog stays alive until the test ends, so a late request from its page would still be
    // counted.
    ui::CTasksJournalPreviewDlg journalDialog(
        *frame, *frame, FindFiled<app::TaskJournalItems>(state(), "Page in RTF"), frame.get());
    ShowPreviewLoaded(*frame, journalDialog, state().m_hTaskJournalPreviewDlg);
    EXPECT_EQ(journalDialog.previewState(), Dlg::PreviewState::Shown);
    EXPECT_TRUE(journalDialog.htmlView()->toPlainText().contains(QStringLiteral("Remote picture")));

    app::ItemSummaryRecord hit;
    // Mail rows carry the subject directly, not under fields as FindFiled expects, so the mail is
    // looked up by hand.
    for (const auto& folder : state().folders()) {
        if (const auto* rows = std::get_if<app::MailChain>(&folder.pItems)) {
            for (const auto& row : *rows)
                if (row.strSubject == "Page in HTML")
                    hit.nItemRef = row.nItemRef;
        }
    }
    ASSERT_NE(hit.nItemRef.node, pst::kNoNode);
    state().m_nSelectedRow = 1;
    ui::CPreviewMessageDlg mailDialog(*frame, *frame, hit, frame.get());
    ShowPreviewLoaded(*frame, mailDialog, state().m_hSearchPreviewDlg);
    EXPECT_EQ(mailDialog.previewState(), Dlg::PreviewState::Shown);
    EXPECT_EQ(mailDialog.subjectText()->text(), "Page in HTML");
    // The text beside the picture shows that the page was really laid out, so the missing request
    // is not the result of an empty view.
    EXPECT_TRUE(mailDialog.htmlView()->toPlainText().contains(QStringLiteral("Remote picture")));

    // Time for a request to arrive, had one been made.
    ProcessEventsUntil([] { return false; }, 300);
    // The wait above has a condition that never holds, so it runs to its full limit before the
    // connections are counted.
    EXPECT_EQ(server.connections(), 0);
    // Both pages asked for the picture, and were refused it.
    EXPECT_EQ(std::count(refused.urls.begin(), refused.urls.end(), address), 2);
}

}  // namespace
}  // namespace velmarq::testing
