// The contacts, notes, tasks and journal views as the frame's windows: filled from a folder's
// rows, emptied, the cards' and notes' cells, and the task and journal lists' sorting, filtering
// and the click that opens an item's preview.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "res/image_ids.h"
#include "tests/support/fake_view_frame.h"
#include "tests/support/scoped_time_zone.h"
#include "ui/controls/list_icons.h"
#include "ui/mail/filter_bar.h"
#include "ui/mail/report_sort_filter_proxy.h"
#include "ui/views/contact_form_view.h"
#include "ui/views/contact_tiles_model.h"
#include "ui/views/notes_form_view.h"
#include "ui/views/notes_grid_model.h"
#include "ui/views/task_journal_rows_model.h"
#include "ui/views/tasks_journal_view.h"

namespace velmarq::ui {
namespace {

using testing::FakeViewFrame;
using testing::ScopedTimeZone;

// A role without a value gives an empty string here, so a missing cell text and an empty one
// compare the same.
QString Text(const QModelIndex& index, int role = Qt::DisplayRole) {
    return index.data(role).toString();
}

// Taken by value and moved on: a caller that passes a named list, as the task tests do, keeps its
// own copy and can fill the view with it again.
app::itemsintreeview Folder(int type, app::FolderContainer items) {
    app::itemsintreeview folder;
    folder.nItemType = type;
    folder.pItems = std::move(items);
    return folder;
}

// ---- contacts

app::ContactItems Contacts() {
    // The first card has a name, further lines and a detail, the second is a distribution list and
    // the third has nothing but a name, so blank fields are loaded too.
    app::ContactItems items(3);
    items[0].fields.strName = "Condomínio da imaginação";
    items[0].fields.strSecondLine = "Condomínio da imaginação\r\nRua 1";
    items[0].fields.strDetails[0] = "sindico@example.com";
    items[1].fields.bIsDistList = 1;
    items[1].fields.strName = "Marketing";
    items[2].fields.strName = "Ann";
    return items;
}

TEST(ContactFormView, OneReadOnlyCardPerContactCopiedFromTheFolder) {
    CContactFormView view;
    view.resize(600, 400);
    // The tester follows the model's signals from here on and aborts the run at the first one that
    // breaks the model contract. It is made before the first load so that the fill itself is
    // checked, and declared after the view so that it goes first.
    QAbstractItemModelTester tester(&view.cards(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Held on the heap so that it can be destroyed before any card is read; a card that pointed
    // into the folder would then read freed memory.
    auto folder =
        std::make_unique<app::itemsintreeview>(Folder(app::kContactsFolderType, Contacts()));
    view.LoadItems(*folder);
    folder.reset();  // the cards keep their own texts
    const CContactTilesModel& cards = view.cards();
    ASSERT_EQ(cards.rowCount(), 3);
    const QModelIndex first = cards.index(0);
    // The whole name: the card cuts it to its width; the tooltip holds the name and the lines.
    EXPECT_EQ(Text(first), QStringLiteral("Condomínio da imaginação"));
    // The start alone is compared: the name, then a line break. What follows is left open.
    EXPECT_TRUE(
        Text(first, Qt::ToolTipRole).startsWith(QStringLiteral("Condomínio da imaginação\n")));
    // The CR LF of the folder's text arrives as a single line feed.
    EXPECT_EQ(Text(first, kCardHeaderRole), QStringLiteral("Condomínio da imaginação\nRua 1"));
    // One detail was filled in, and the list has one entry, not a row of blanks for the rest.
    EXPECT_EQ(first.data(kCardDetailsRole).toStringList(),
              QStringList{QStringLiteral("sindico@example.com")});
    EXPECT_FALSE(first.data(kCardIsListRole).toBool());
    EXPECT_TRUE(cards.index(1).data(kCardIsListRole).toBool());
    // Compared as a whole, so a card that became selectable, editable or draggable would fail
    // here.
    EXPECT_EQ(cards.flags(first), Qt::ItemIsEnabled);
    EXPECT_EQ(view.tiles().selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(view.tiles().sizeHintForIndex(first), QSize(260, 175));
    // Grabbing renders the view into a pixmap without showing it, which sends the loaded cards
    // through their painting code.
    EXPECT_FALSE(view.grab().isNull());

    view.ClearItems();
    EXPECT_EQ(cards.rowCount(), 0);
    // An empty folder is a valid fill and must leave no cards, just as emptying does.
    view.LoadItems(Folder(app::kContactsFolderType, app::ContactItems{}));
    EXPECT_EQ(cards.rowCount(), 0);
}

// ---- notes

struct NotesCase {
    // Each started band of five takes two rows, a header and a text row, and its header is
    // numbered to the end. Six notes start two bands: four rows, and the last number is 10
    // although the last note is 6.
    int notes;
    int rows;
    int lastNumber;
};

TEST(NotesFormView, BandsOfFiveUnderNumberedHeaders) {
    // The counts sit at the edges of a band: none, one, exactly full, one over, and the first note
    // of a third band.
    for (const NotesCase c : {NotesCase{0, 0, 0}, {1, 2, 5}, {5, 2, 5}, {6, 4, 10}, {11, 6, 15}}) {
        SCOPED_TRACE(c.notes);
        CNotesFormView view;
        view.resize(1000, 800);
        QAbstractItemModelTester tester(&view.notes(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        app::NoteTexts notes;
        for (int i = 0; i < c.notes; ++i)
            notes.push_back("note " + std::to_string(i + 1) + "\nsecond line");
        view.LoadItems(Folder(app::kNotesFolderType, notes));
        const NotesGridModel& grid = view.notes();
        ASSERT_EQ(grid.rowCount(), c.rows);
        // Without rows both lists below would stay empty, and front() and back() on an empty
        // vector are undefined.
        if (c.rows == 0)
            continue;
        ASSERT_EQ(grid.columnCount(), 5);
        std::vector<QString> numbers;
        std::vector<QString> texts;
        for (int row = 0; row < grid.rowCount(); ++row) {
            for (int column = 0; column < 5; ++column) {
                // Even rows hold the numbers and odd rows the texts. Walking row by row, left to
                // right, puts the texts in folder order, so texts[i] belongs to notes[i].
                const QModelIndex cell = grid.index(row, column);
                (row % 2 == 0 ? numbers : texts).push_back(Text(cell));
                EXPECT_FALSE(grid.flags(cell) & Qt::ItemIsEditable);
            }
            EXPECT_EQ(view.grid().rowHeight(row), row % 2 == 0 ? 20 : 150);
        }
        EXPECT_EQ(numbers.front(), QStringLiteral("Note No:1"));
        EXPECT_EQ(numbers.back(), QStringLiteral("Note No:%1").arg(c.lastNumber));
        // Cells past the last note must be blank. With six notes there are ten text cells, and the
        // last four are compared with an empty string.
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i],
                      static_cast<int>(i) < c.notes ? QString::fromStdString(notes[i]) : QString());
        // The view is 1000 wide and a fifth of that is 200; the column is 20 less. The 220
        // expected of a 1200 wide view further down fits the same sum.
        EXPECT_EQ(view.grid().columnWidth(0), 180);
    }
}

// A long note is wrapped inside its cell: its text runs down the cell, not off its right edge.
TEST(NotesFormView, ALongNoteIsWrappedInItsCell) {
    CNotesFormView view;
    view.resize(1200, 400);
    view.show();
    // The cell is measured and grabbed below, so the window has to be on screen with its real
    // geometry first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    std::string note;
    // Forty words on a single line would be far wider than the column, so the text can fit only by
    // wrapping.
    for (int word = 0; word < 40; ++word)
        note += "word" + std::to_string(word) + " ";
    view.LoadItems(Folder(app::kNotesFolderType, app::NoteTexts{note}));
    // Lets layout work that the load has queued finish before the cell's rectangle is read.
    QCoreApplication::processEvents();
    // Row 1 is the text row of the first band; row 0 above it is the numbered header.
    const QRect cell = view.grid().visualRect(view.notes().index(1, 0));
    const QImage image = view.grid().viewport()->grab(cell).toImage();
    int inkedLines = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Black text has lightness 0 and the pale yellow cell about 229, so 100 separates ink
            // from background. The break counts a row of pixels once, however many dark pixels it
            // has.
            if (QColor(image.pixel(x, y)).lightness() < 100) {
                ++inkedLines;
                break;
            }
        }
    }
    // Some lines of text, not one.
    EXPECT_GT(inkedLines, 3 * view.grid().fontMetrics().height()) << inkedLines;
}

// A note in Hebrew is wrapped from its cell's right edge, as it is read; others from the left.
TEST(NotesFormView, EachNoteIsLaidOutInItsOwnTextsDirection) {
    CNotesFormView view;
    // The Hebrew is followed by a Latin word, so the note has both directions in it and the
    // expected one is that of its beginning.
    const std::string hebrew =
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d, Test";
    view.LoadItems(Folder(app::kNotesFolderType, app::NoteTexts{hebrew, "Hallo"}));
    // The null check proves a styled delegate. The static cast in the loop further relies on the
    // grid's delegate being a NoteCellDelegate, the type through which initStyleOption is called
    // here.
    const auto* cells = qobject_cast<QStyledItemDelegate*>(view.grid().itemDelegate());
    ASSERT_NE(cells, nullptr);
    const struct {
        int column;
        Qt::LayoutDirection direction;
        int placed;  // where the left-aligned text lands
    } cases[] = {{0, Qt::RightToLeft, Qt::AlignRight}, {1, Qt::LeftToRight, Qt::AlignLeft}};
    for (const auto& c : cases) {
        QStyleOptionViewItem option;
        // This sets the direction of the grid itself, the same for both notes. The delegate has to
        // replace it from the note's text, or one of the two cases fails.
        option.initFrom(&view.grid());
        static_cast<const NoteCellDelegate*>(cells)->initStyleOption(
            &option, view.notes().index(1, c.column));
        EXPECT_EQ(option.direction, c.direction) << c.column;
        // Left alignment means the leading edge in Qt, and visualAlignment turns it to the right
        // under a right-to-left direction. The mask drops the vertical part, so just the side is
        // compared.
        EXPECT_EQ(QStyle::visualAlignment(option.direction, option.displayAlignment) &
                      (Qt::AlignLeft | Qt::AlignRight),
                  c.placed)
            << c.column;
    }
}

TEST(NotesFormView, HeaderAndTextCellsHaveTheirColoursAndPlaces) {
    CNotesFormView view;
    // A fifth of 60 is 12, too little for a column, so this width brings out the lower bound of
    // 20.
    view.resize(60, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.LoadItems(Folder(app::kNotesFolderType, app::NoteTexts{"a"}));
    // The third header cell stands over no note, as there is just one; it must be coloured like
    // the others.
    const QModelIndex header = view.notes().index(0, 2);
    const QModelIndex text = view.notes().index(1, 0);
    EXPECT_EQ(header.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(header.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 204));
    EXPECT_EQ(header.data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    EXPECT_EQ(text.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 204));
    EXPECT_EQ(text.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(text.data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(view.grid().editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(view.grid().wordWrap());
    // A narrow view: the columns keep 20 pixels, also after a resize.
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(view.grid().columnWidth(column), 20);
    view.resize(1200, 400);
    // The new widths are read after pending resize and layout events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.grid().columnWidth(4), 220);
    view.ClearItems();
    EXPECT_EQ(view.notes().rowCount(), 0);
}

// ---- tasks and journal

engine::FileTime At(std::int64_t unixSeconds) {
    // Turns Unix seconds into FILETIME ticks: units of 100 nanoseconds since 1601, which lies
    // 11,644,473,600 seconds before 1970. The shift is in seconds, so it comes before the scaling.
    // For kMarch5 the sum is 13,354,070,400 seconds, or 133,540,704,000,000,000 ticks.
    return static_cast<engine::FileTime>((unixSeconds + 11'644'473'600LL) * 10'000'000LL);
}

engine::ItemHandle Handle(std::uint64_t nid) {
    // The handles differ in the middle value alone, so that number tells a test which item was
    // opened.
    return engine::ItemHandle{0, nid, 1};
}

constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kMarch5 = 1709596800;  // 2024-03-05 00:00 UTC

// Each test below runs twice, once per kind of list, over the same four items. The order of the
// fields matters: they are destroyed from the last to the first, so the model testers go before
// the view they watch, and the view before the frame it was given.
class TaskJournalViewTest : public ::testing::TestWithParam<TaskJournalKind> {
  public:
    void SetUp() override {
        // The dates are the 7th, none, the 5th and the 6th, and the attachment values 0, 1, 7 and
        // 0. Sorting by date, by subject or by attachment therefore gives a different order each
        // time, and none of them is the folder's.
        items.push_back({{"Call Ann", At(kMarch5 + 2 * kDay), 0}, Handle(11)});
        items.push_back({{"report", std::nullopt, 1}, Handle(12)});
        items.push_back({{"call bob", At(kMarch5), 7}, Handle(13)});
        items.push_back({{"Budget", At(kMarch5 + kDay), 0}, Handle(14)});
        if (GetParam() == TaskJournalKind::Tasks)
            view = std::make_unique<CTasksView>(frame);
        else
            view = std::make_unique<CJournalView>(frame);
        view->resize(600, 300);
        // Both testers are attached before the first fill, so the signals of the source rows and
        // of the sorted rows are checked during it.
        modelTester = std::make_unique<QAbstractItemModelTester>(
            &view->rowsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        proxyTester = std::make_unique<QAbstractItemModelTester>(
            &view->sortedRows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->show();
        // A fatal failure in SetUp makes the framework skip the test body, so no test clicks into
        // a window that is not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The journal view gets the tasks folder type as well; what it shows is decided by its
        // class, not by this number.
        view->LoadItems(Folder(app::kTasksFolderType, items));
    }

    // These are the rows as shown, after sorting and filtering. A row number used in a test is a
    // place on screen, not a place in the folder.
    QAbstractItemModel& Rows() const { return view->sortedRows(); }
    std::vector<std::string> Subjects() const {
        std::vector<std::string> shown;
        for (int row = 0; row < Rows().rowCount(); ++row)
            shown.push_back(Text(Rows().index(row, kTaskSubjectColumn)).toStdString());
        return shown;
    }
    // The point is in the viewport's coordinates, which is where Click sends its events. The row
    // must be shown and scrolled into view for it to hit.
    QPoint RowPoint(int row) const {
        return view->grid().visualRect(Rows().index(row, kTaskSubjectColumn)).center();
    }
    void Click(int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(view->grid().viewport(), button, {}, RowPoint(row));
    }
    // The middle of the section is clicked because a press near its edge would begin a column
    // resize instead of a sort.
    void ClickHeader(int section) {
        QHeaderView* header = view->grid().header();
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    }

    FakeViewFrame frame;
    app::TaskJournalItems items;
    std::unique_ptr<CTaskJournalView> view;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    std::unique_ptr<QAbstractItemModelTester> proxyTester;
};

// The subject gets the spare width; the date column what its text needs, not the rest.
TEST_P(TaskJournalViewTest, TheSubjectStretchesAndTheDateFitsItsText) {
    QHeaderView* header = view->grid().header();
    for (const int width : {600, 1200}) {
        view->resize(width, 300);
        QCoreApplication::processEvents();
        // The first row is used because it has a date; the second one has none and nothing to
        // measure.
        const QString date = Text(Rows().index(0, kTaskDateColumn));
        ASSERT_FALSE(date.isEmpty());
        const int needed = view->grid().fontMetrics().horizontalAdvance(date);
        // The bounds leave room for margins that depend on the style: at least 8 pixels more than
        // the text, at most 80. They hold at both widths, so the doubled width must go elsewhere.
        EXPECT_GE(header->sectionSize(kTaskDateColumn), needed + 8) << width;
        EXPECT_LE(header->sectionSize(kTaskDateColumn), needed + 80) << width;
        EXPECT_GT(header->sectionSize(kTaskSubjectColumn), width / 2) << width;
    }
}

TEST_P(TaskJournalViewTest, RowsInFolderOrderWithTheKindsImageAndAClipForAnyAttachment) {
    // With the order settled here, the row numbers below can stand for the folder's items.
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Call Ann", "report", "call bob", "Budget"}));
    const bool tasks = GetParam() == TaskJournalKind::Tasks;
    const CListIcons icons;
    // Icons cannot be compared with each other, so both sides are rendered at 16 pixels and
    // compared as images.
    const QImage kindImage =
        icons.RowIcon(tasks ? res::list_image::kTask : res::list_image::kJournal)
            .pixmap(16)
            .toImage();
    const QImage clip = icons.RowIcon(res::list_image::kAttachment).pixmap(16).toImage();
    for (int row = 0; row < 4; ++row) {
        const auto kind = Rows().index(row, kTaskTypeColumn).data(Qt::DecorationRole);
        EXPECT_EQ(kind.value<QIcon>().pixmap(16).toImage(), kindImage);
        const auto attachment = Rows().index(row, kTaskAttachmentColumn).data(Qt::DecorationRole);
        // Rows 1 and 2 have the attachment values 1 and 7; both get the same clip, so any value
        // but zero counts.
        EXPECT_EQ(attachment.isValid(), row == 1 || row == 2) << row;
        if (attachment.isValid()) {
            EXPECT_EQ(attachment.value<QIcon>().pixmap(16).toImage(), clip);
        }
    }
    EXPECT_EQ(Text(Rows().index(1, kTaskDateColumn)), QString());
    EXPECT_EQ(Rows().headerData(kTaskDateColumn, Qt::Horizontal).toString(),
              tasks ? QStringLiteral("Due Date") : QStringLiteral("Start Time"));
    // The two image columns have no header text; the attachment column shows an icon in its place.
    EXPECT_FALSE(Rows().headerData(kTaskTypeColumn, Qt::Horizontal).isValid());
    EXPECT_TRUE(
        Rows().headerData(kTaskAttachmentColumn, Qt::Horizontal, Qt::DecorationRole).isValid());
}

TEST_P(TaskJournalViewTest, SortedByDateTheEmptyCellComesFirstAndAClickOpensThatRowsItem) {
    // The zone is set before the items are loaded again, so the dates of this fill do not depend
    // on where the test runs.
    const ScopedTimeZone utc("UTC0");
    view->LoadItems(Folder(app::kTasksFolderType, items));
    ClickHeader(kTaskDateColumn);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"report", "call bob", "Budget", "Call Ann"}));
    Click(1);
    // Shown row 1 is now "call bob", item 13. The folder's row 1 is "report", item 12, so a click
    // that skipped the mapping back from the sorted row would open the wrong item.
    ASSERT_EQ(frame.opener.tasksJournal, std::vector<engine::ItemHandle>{Handle(13)});
    ClickHeader(kTaskDateColumn);
    // A second click on the same header turns the order round, and the row without a date goes to
    // the end.
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Call Ann", "Budget", "call bob", "report"}));
    ClickHeader(kTaskSubjectColumn);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Budget", "Call Ann", "call bob", "report"}));
    ClickHeader(kTaskAttachmentColumn);
    // "Call Ann" and "Budget" both have 0. They come in folder order, not in the subject order of
    // the step before, so a sort does not build on the previous one.
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Call Ann", "Budget", "report", "call bob"}));
    // A new fill shows the folder's own order again.
    view->LoadItems(Folder(app::kTasksFolderType, items));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Call Ann", "report", "call bob", "Budget"}));
}

TEST_P(TaskJournalViewTest, AFilteredRowOpensItsOwnItem) {
    CFilterBarHeader& bar = view->grid().filterBar();
    // The type and attachment columns show images, so there is no text to filter by.
    EXPECT_FALSE(bar.FilterField(kTaskTypeColumn)->isEnabled());
    EXPECT_FALSE(bar.FilterField(kTaskAttachmentColumn)->isEnabled());
    bar.FilterField(kTaskSubjectColumn)->setText(QStringLiteral("CALL"));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Call Ann", "call bob"}));
    // The second shown row is the folder's third. Opening by the shown number would give item 12
    // instead of 13.
    Click(1);
    EXPECT_EQ(frame.opener.tasksJournal, std::vector<engine::ItemHandle>{Handle(13)});
    // Only A to Z fold: an accented letter finds only itself.
    bar.FilterField(kTaskSubjectColumn)->setText(QStringLiteral("Ä"));
    // If the accent were dropped, the letter would match the A in "Call Ann" and the list would
    // not be empty.
    EXPECT_TRUE(Subjects().empty());
}

TEST_P(TaskJournalViewTest, AReleaseOffTheRowOrOfAnotherButtonOpensNothing) {
    QWidget* rows = view->grid().viewport();
    // On the header.
    ClickHeader(kTaskSubjectColumn);
    // Below the rows.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(100, rows->height() - 3));
    // Pressed on one row, released on another.
    QTest::mousePress(rows, Qt::LeftButton, {}, RowPoint(0));
    // The press and the release are sent apart, with a move between them, because a plain test
    // click would put both on one point.
    QTest::mouseMove(rows, RowPoint(2));
    QTest::mouseRelease(rows, Qt::LeftButton, {}, RowPoint(2));
    // The right and the middle button.
    Click(0, Qt::RightButton);
    Click(0, Qt::MiddleButton);
    // One check covers all the clicks above, since the opener keeps what it is asked to open.
    EXPECT_TRUE(frame.opener.tasksJournal.empty());
    // A plain left click still opens an item, so the silence before was not a view that ignores
    // the mouse.
    Click(0);
    EXPECT_EQ(frame.opener.tasksJournal.size(), 1u);
}

TEST_P(TaskJournalViewTest, EmptyingLeavesNoRowsAndEmptyFields) {
    CFilterBarHeader& bar = view->grid().filterBar();
    bar.FilterField(kTaskSubjectColumn)->setText(QStringLiteral("call"));
    // Two fields are filled so that emptying has to clear each of them, not just the first.
    bar.FilterField(kTaskDateColumn)->setText(QStringLiteral("2"));
    view->ClearItems();
    EXPECT_EQ(Rows().rowCount(), 0);
    EXPECT_TRUE(bar.FilterField(kTaskSubjectColumn)->text().isEmpty());
    EXPECT_TRUE(bar.FilterField(kTaskDateColumn)->text().isEmpty());
    // The next folder is shown whole.
    view->LoadItems(Folder(app::kTasksFolderType, items));
    // A subject filter left behind would still hide two of the four rows.
    EXPECT_EQ(Rows().rowCount(), 4);
}

TEST_P(TaskJournalViewTest, AFilterFieldOpensNoMenu) {
    CMyGridFilterEdit* field = view->grid().filterBar().FilterField(kTaskSubjectColumn);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            field->mapToGlobal(QPoint(5, 5)));
    // The event is delivered at once, without the event queue, so its state can be read on the
    // next line.
    QApplication::sendEvent(field, &event);
    // An accepted event is not passed on to the parent widgets, which could otherwise open a menu
    // of their own.
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The framework appends this to the test's name, where letters, digits and underscores are
// allowed, and the names within one suite must differ.
std::string KindName(const ::testing::TestParamInfo<TaskJournalKind>& kind) {
    return kind.param == TaskJournalKind::Tasks ? "Tasks" : "Journal";
}

INSTANTIATE_TEST_SUITE_P(BothLists, TaskJournalViewTest,
                         ::testing::Values(TaskJournalKind::Tasks, TaskJournalKind::Journal),
                         KindName);

}  // namespace
}  // namespace velmarq::ui
