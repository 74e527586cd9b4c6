// The contacts, tasks, notes and journal views filled through the real window: the file scanned,
// each folder of the kind picked, and what the view shows held against the rows the engine sent
// and, for the tasks, against the independent reader pffexport. Pictures of each view are kept for
// looking at.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/main_frame.h"
#include "tests/app/shell/window_road.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/written_item.h"
#include "tests/support/fixtures.h"
#include "tests/support/pffexport.h"
#include "tests/support/preview_recording_sink.h"
#include "tests/support/scoped_time_zone.h"
#include "ui/mail/report_sort_filter_proxy.h"
#include "ui/views/contact_form_view.h"
#include "ui/views/contact_tiles_model.h"
#include "ui/views/notes_form_view.h"
#include "ui/views/notes_grid_model.h"
#include "ui/views/task_journal_rows_model.h"
#include "ui/views/tasks_journal_view.h"

namespace velmarq::testing {
namespace {

using engine::test::FileTimeAt;
using engine::test::MailItemBuilder;

// Fills the contacts, tasks, notes and journal views through the main window and compares what
// their models show with the rows the engine sent. SetUp hooks a recording sink around the
// engine's own, and Scan then builds the window and scans a sample or a file written by the test.
// After that a test finds the folders of one type, picks them one by one and reads the view after
// each pick. SentRows gives the recorded rows to compare with; the tasks are also checked against
// pffexport.
class ItemViewsRoadTest : public WindowRoadFixture {
  public:
    void SetUp() override {
        WindowRoadFixture::SetUp();
        // Has to be set before Scan calls Make, so that the scan runs with the wrapped sink. The
        // lambda captures the shared pointers by value, so the sink and the fixture write to and
        // read from the same records, whichever of them lives longer.
        wrapEngineSink = [previews = m_previews,
                          rows = m_rows](std::shared_ptr<engine::EngineSink> inner) {
            return std::make_shared<PreviewRecordingSink>(std::move(inner), previews, nullptr,
                                                          nullptr, rows);
        };
    }

    void Scan(const std::filesystem::path& file) {
        Make();
        frame->resize(1200, 800);
        frame->show();
        ASSERT_TRUE(OpenAndScan(file));
    }

    template <class View>
    View& Window(int id) const {
        // The checked cast proves that the window under this id is of the class the test expects,
        // not just that there is one.
        auto* view = dynamic_cast<View*>(frame->frameWindow(id));
        EXPECT_NE(view, nullptr);
        return *view;
    }

    // The folders of that type, in the order added.
    std::vector<const app::itemsintreeview*> Folders(int type) const {
        std::vector<const app::itemsintreeview*> found;
        // The result points at the frame's own folder entries and copies nothing, so it is good
        // only as long as that list stays unchanged.
        for (const auto& folder : frame->state().folders())
            if (folder.nItemType == type)
                found.push_back(&folder);
        return found;
    }

    // The engine's rows of those kinds, those with a text only when `withText`.
    std::vector<engine::SpecialItemRowRecord> SentRows(std::initializer_list<std::uint32_t> kinds,
                                                       bool withText) const {
        std::vector<engine::SpecialItemRowRecord> sent;
        // Keeps the order in which the engine sent the rows, which the contacts and notes tests
        // rely on when they compare position by position.
        for (const auto& row : *m_rows)
            if (std::find(kinds.begin(), kinds.end(), row.kind) != kinds.end() &&
                (!withText || !row.strItemText.empty()))
                sent.push_back(row);
        return sent;
    }

    void Pick(const app::itemsintreeview& folder) {
        frame->ShowFolderItems(folder.hItem);
        // Lets queued work finish before the caller reads the view's model.
        QCoreApplication::processEvents();
    }

    void Shoot(const QString& name) { ShootWindow(*frame, frame->frameGeometry(), name); }

    std::shared_ptr<PreviewRecordingSink::Records> m_previews =
        std::make_shared<PreviewRecordingSink::Records>();
    std::shared_ptr<PreviewRecordingSink::SpecialRows> m_rows =
        std::make_shared<PreviewRecordingSink::SpecialRows>();
};

QString Utf8(const std::string& text) {
    // The length is passed along, so the text is not cut at a null character inside it.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct ContactsCase {
    const char* fixture;
    const char* shot;  // empty for none
};

// The fixture is already a test class, so only the parameter interface is added; a second test
// base would clash with it.
class ContactsRoadTest : public ItemViewsRoadTest,
                         public ::testing::WithParamInterface<ContactsCase> {};

// Names and kinds are gathered over all contact folders in vectors, so duplicates and order count:
// a card that is missing, doubled or out of place fails the comparison with the rows sent.
TEST_P(ContactsRoadTest, EveryContactAndListSentIsOneCardOfItsKind) {
    Scan(test::fixturePath(GetParam().fixture));
    auto& view = Window<ui::CContactFormView>(app::kContactsWindow);
    std::vector<QString> names;
    std::vector<bool> lists;
    std::vector<QString> headers;
    for (const app::itemsintreeview* folder : Folders(app::kContactsFolderType)) {
        Pick(*folder);
        const ui::CContactTilesModel& cards = view.cards();
        for (int row = 0; row < cards.rowCount(); ++row) {
            const QModelIndex card = cards.index(row);
            const QString name = card.data(Qt::DisplayRole).toString();
            names.push_back(name);
            // The tooltip holds the whole name first, then the card's lines.
            EXPECT_TRUE(card.data(Qt::ToolTipRole).toString().startsWith(name))
                << name.toStdString();
            lists.push_back(card.data(ui::kCardIsListRole).toBool());
            headers.push_back(card.data(ui::kCardHeaderRole).toString());
        }
        // An empty picture name starts with the terminating null, so the dereferenced pointer is
        // false and no picture is taken.
        if (cards.rowCount() > 0 && *GetParam().shot)
            Shoot(QString::fromLatin1(GetParam().shot));
    }
    std::vector<QString> sentNames;
    std::vector<bool> sentLists;
    // Rows without an item text are wanted too, since contacts are compared by the name in their
    // details.
    for (const auto& row : SentRows({pst::ITEM_KIND_CONTACT, pst::ITEM_KIND_DIST_LIST}, false)) {
        // Gives null if the row carries details of another type, which the next check turns into a
        // failure.
        const auto* fields = std::get_if<engine::ContactsDetailsData>(&row.fields);
        ASSERT_NE(fields, nullptr);
        sentNames.push_back(Utf8(fields->strName));
        sentLists.push_back(fields->bIsDistList != 0);
        // The flag in the details and the kind of the row must agree both ways: set for a
        // distribution list, clear for a contact.
        EXPECT_EQ(fields->bIsDistList != 0, row.kind == pst::ITEM_KIND_DIST_LIST);
    }
    // Two empty lists would compare equal, so a scan that sent no contacts must fail here.
    ASSERT_FALSE(sentNames.empty());
    EXPECT_EQ(names, sentNames);
    EXPECT_EQ(lists, sentLists);
    for (const QString& header : headers)
        EXPECT_FALSE(header.contains(QLatin1Char('\r')));
    EXPECT_TRUE(view.isVisible());
}

std::string CaseName(const ::testing::TestParamInfo<ContactsCase>& sample) {
    std::string name = sample.param.fixture;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, ContactsRoadTest,
                         ::testing::Values(ContactsCase{"unicode/iped-test_sample.pst", ""},
                                           ContactsCase{"unicode/aspose-source-all-kinds.pst", ""},
                                           ContactsCase{"unicode/java-libpst-dist-list.pst",
                                                        "view-contacts.png"}),
                         CaseName);

TEST_F(ItemViewsRoadTest, AccentedContactTextsShowIntactOnTheCard) {
    Scan(test::fixturePath("unicode/iped-test_sample.pst"));
    const auto folders = Folders(app::kContactsFolderType);
    ASSERT_FALSE(folders.empty());
    bool found = false;
    for (const app::itemsintreeview* folder : folders) {
        Pick(*folder);
        const ui::CContactTilesModel& cards =
            Window<ui::CContactFormView>(app::kContactsWindow).cards();
        // One card with the phrase in any contact folder is enough; once found, the remaining
        // cards are no longer read. Wrongly decoded accents would not match.
        for (int row = 0; row < cards.rowCount(); ++row)
            found = found || cards.index(row)
                                 .data(ui::kCardHeaderRole)
                                 .toString()
                                 .contains(QStringLiteral("Condomínio da imaginação"));
    }
    EXPECT_TRUE(found);
}

// What pffexport tells of each task: subject and due date ("" without one).
std::map<QString, QDate> ExportedTasks(const std::filesystem::path& pst,
                                       const std::filesystem::path& target) {
    std::map<QString, QDate> tasks;
    const test::PffExport exported = test::runPffexport(pst, target);
    EXPECT_TRUE(exported.succeeded);
    // Walks all levels below the export folder and takes every file named Task.txt as one task.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(exported.root)) {
        if (entry.path().filename() != "Task.txt")
            continue;
        QFile file(QString::fromStdString(entry.path().string()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The multiline option lets the anchors match at each line of the file rather than only at
        // its start and end. Trimming the capture later drops trailing blanks.
        const auto subject = QRegularExpression(QStringLiteral("^Subject:\\s*(.*)$"),
                                                QRegularExpression::MultilineOption)
                                 .match(text);
        // Takes the date and leaves out any time after it: "Due date: Mar 5, 2024 10:00" yields
        // "Mar 5, 2024". The month name is English, so it is parsed with the C locale whatever the
        // default one is.
        const auto due = QRegularExpression(QStringLiteral("^Due date:\\s*(\\w+ \\d+, \\d+)"),
                                            QRegularExpression::MultilineOption)
                             .match(text);
        tasks[subject.captured(1).trimmed()] =
            due.hasMatch() ? QLocale::c().toDate(due.captured(1), QStringLiteral("MMM d, yyyy"))
                           : QDate();
    }
    return tasks;
}

TEST_F(ItemViewsRoadTest, TheTasksShowTheSubjectsAndDueDatesTheIndependentReaderFinds) {
    // West of UTC, where a shift by the zone would show the day before.
    const ScopedTimeZone brazil("BRT3");
    const auto file = test::fixturePath("unicode/iped-test_sample.pst");
    Scan(file);
    auto& view = Window<ui::CTasksView>(app::kTasksWindow);
    std::map<QString, QString> shown;
    for (const app::itemsintreeview* folder : Folders(app::kTasksFolderType)) {
        Pick(*folder);
        const QAbstractItemModel& rows = view.sortedRows();
        for (int row = 0; row < rows.rowCount(); ++row)
            shown[rows.index(row, ui::kTaskSubjectColumn).data().toString()] =
                rows.index(row, ui::kTaskDateColumn).data().toString();
        if (rows.rowCount() > 0)
            Shoot(QStringLiteral("view-tasks.png"));
    }
    // The map is keyed by subject, so tasks with the same subject would fall together. Equal sizes
    // show that none was lost that way or missing from the view.
    EXPECT_EQ(shown.size(), SentRows({pst::ITEM_KIND_TASK}, true).size());
    std::map<QString, QString> expected;
    // The reader's dates are put into the default locale's short form, as the view is expected to
    // show them; a task without a due date is expected to show an empty cell.
    for (const auto& [subject, due] :
         ExportedTasks(file, std::filesystem::path(temp.path().toStdString()) / "tasks"))
        expected[subject] = due.isValid() ? QLocale().toString(due, QLocale::ShortFormat) : "";
    // This sample yields two tasks. The fixed number keeps the comparison below from passing on
    // two empty maps.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown, expected);
}

pst::DecodedItem StickyNote(int number) {
    const std::string text = "Note " + std::to_string(number) +
                             "\r\nbuy bread and milk, then call the plumber about the kitchen tap "
                             "and book the car in for its service before Friday";
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_STICKY_NOTE)
                                .messageClass("IPM.StickyNote")
                                .subject("Note " + std::to_string(number))
                                .body(text)
                                .build();
    // The record stays at its defaults, as the test looks only at the text of the note.
    item.pNote = std::make_unique<pst::StickyNoteRecord>();
    return item;
}

pst::DecodedItem JournalEntry(int number, std::int64_t start) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_JOURNAL)
                                .messageClass("IPM.Activity")
                                .subject("Call number " + std::to_string(number))
                                .body("What was said in call " + std::to_string(number))
                                .build();
    item.pJournal = std::make_unique<pst::JournalRecord>();
    item.pJournal->pftLogStart = engine::test::StoredFileTime(FileTimeAt(start));
    // The start is in seconds, so each entry lasts 1800 seconds, half an hour.
    item.pJournal->pftLogEnd = engine::test::StoredFileTime(FileTimeAt(start + 1800));
    return item;
}

// Writes the items into one folder of a new file of our PST writer.
std::filesystem::path WrittenFile(const QTemporaryDir& temp, const char* name, const char* folder,
                                  const char* folderClass,
                                  const std::vector<pst::DecodedItem>& items) {
    const auto path = std::filesystem::path(temp.path().toStdString()) / name;
    std::vector<const pst::DecodedItem*> written;
    // Only pointers are collected, into the caller's vector, which must stay as it is until the
    // file is written.
    for (const auto& item : items)
        written.push_back(&item);
    // The container class decides which view the folder belongs to: the tests below pass
    // IPF.StickyNote or IPF.Journal and then expect exactly one folder of the matching type.
    engine::test::WriteItemsFile({.path = path, .folder = folder, .containerClass = folderClass},
                                 written);
    return path;
}

TEST_F(ItemViewsRoadTest, SevenStickyNotesShowInTwoBands) {
    std::vector<pst::DecodedItem> notes;
    for (int i = 1; i <= 7; ++i)
        notes.push_back(StickyNote(i));
    Scan(WrittenFile(temp, "notes.pst", "Notes", "IPF.StickyNote", notes));
    auto& view = Window<ui::CNotesFormView>(app::kNotesWindow);
    const auto folders = Folders(app::kNotesFolderType);
    ASSERT_EQ(folders.size(), 1u);
    Pick(*folders.front());
    const ui::NotesGridModel& grid = view.notes();
    const auto sent = SentRows({pst::ITEM_KIND_STICKY_NOTE}, true);
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(grid.noteCount(), 7);
    EXPECT_EQ(grid.rowCount(), 4);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // A band is five notes wide and two rows high, a row of labels above a row of texts. Notes
        // 0 to 4 are in row 1, and notes 5 and 6 in row 3, columns 0 and 1; two bands make the
        // four rows checked above.
        const QModelIndex cell = grid.index(1 + 2 * static_cast<int>(i / 5), i % 5);
        EXPECT_EQ(cell.data().toString(), Utf8(sent[i].strItemText));
    }
    // The fifth label of the second band is number 10 although there are only seven notes, so a
    // band is labelled over its full width, empty places included.
    EXPECT_EQ(grid.index(2, 4).data().toString(), QStringLiteral("Note No:10"));
    Shoot(QStringLiteral("view-notes.png"));
}

TEST_F(ItemViewsRoadTest, JournalEntriesShowTheirSubjectsAndLocalStartTimes) {
    // JST-9 is nine hours ahead of UTC. The late UTC hour of the entries thus falls on the next
    // local day, so a view showing UTC would get both day and time wrong.
    const ScopedTimeZone tokyo("JST-9");
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The default locale is shared by the whole process. The guard puts it back also when a failed
    // assertion leaves the test early, so later tests do not format dates in German.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    constexpr std::int64_t kMarch5 = 1709681400;  // 2024-03-05 23:30 UTC
    std::vector<pst::DecodedItem> entries;
    // The entries start 86,400 seconds, one day, apart, the first at the base time itself.
    for (int i = 1; i <= 3; ++i)
        entries.push_back(JournalEntry(i, kMarch5 + (i - 1) * 86'400));
    Scan(WrittenFile(temp, "journal.pst", "Journal", "IPF.Journal", entries));
    auto& view = Window<ui::CJournalView>(app::kJournalWindow);
    const auto folders = Folders(app::kJournalFolderType);
    ASSERT_EQ(folders.size(), 1u);
    Pick(*folders.front());
    const QAbstractItemModel& rows = view.sortedRows();
    ASSERT_EQ(static_cast<std::size_t>(rows.rowCount()),
              SentRows({pst::ITEM_KIND_JOURNAL}, true).size());
    ASSERT_EQ(rows.rowCount(), 3);
    // Rows are expected in the order written: row 0 is call 1 on 06.03.24 and row 2 is call 3 on
    // 08.03.24, each at 08:30.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(rows.index(row, ui::kTaskSubjectColumn).data().toString(),
                  QStringLiteral("Call number %1").arg(row + 1));
        // 08:30 in Tokyo on the next day, in the short forms of the locale set below.
        EXPECT_EQ(rows.index(row, ui::kTaskDateColumn).data().toString(),
                  QStringLiteral("0%1.03.24 08:30").arg(6 + row));
    }
    Shoot(QStringLiteral("view-journal.png"));
}

}  // namespace
}  // namespace velmarq::testing
