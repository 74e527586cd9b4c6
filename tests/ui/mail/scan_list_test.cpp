// The scan results list: the order of its rows, the cells of each kind of item, its columns and
// headers, sorting by a header click (the Date column by the item's time), emptying, its place as
// the frame's window 0, the cost of many rows, and a screenshot.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/main_frame.h"
#include "app/windows/scan_list.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fake_view_frame.h"
#include "ui/frame_windows.h"
#include "ui/mail/first_then_newest.h"
#include "ui/mail/scan_list_form_view.h"
#include "ui/mail/scan_list_model.h"

namespace velmarq::ui {
namespace {

namespace image = res::list_image;

// Feeds made-up item records to the scan list at three levels and compares what comes back: the
// bare container that orders the rows, the model over it, and the view with its header, alone or
// inside the real frame. Records enter through AddRow or AddScanListRow, and the checks read them
// back as cells, images and subjects through the Qt model the view shows, so they see the order
// the user sees. Tests that click the header or count paintings first show the view and wait for
// it to be exposed. Those that use the frame window registry clear it before and after, because it
// is shared by the whole process.
engine::ItemRowRecord Mail(const std::string& subject) {
    engine::ItemRowRecord record;
    record.nKind = 1;
    record.pszFrom = "Ann Lee";
    record.pszTo = "Bob Stone";
    record.pszSubject = subject;
    record.chReadState = '1';
    return record;
}

// A row of another kind as the frame builds it: the description as Subject, nothing else.
engine::ItemRowRecord Described(std::uint32_t kind, const std::string& description) {
    engine::ItemRowRecord record;
    record.nKind = kind;
    record.pszSubject = description;
    return record;
}

// The text is what the Date cell shows, while the file time is what sorting goes by. The two are
// set independently, so a test can give rows whose text order differs from their time order.
engine::ItemRowRecord Dated(const std::string& subject, const std::string& text,
                            std::uint64_t fileTime) {
    engine::ItemRowRecord record = Mail(subject);
    record.pszText4 = text;
    record.ftTime = engine::ItemTime{fileTime, 0};
    return record;
}

// Reads the display role through whichever model is passed, so the same call serves the view's
// shown order and the rows' own order.
QString Cell(const QAbstractItemModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

// The image a cell shows, by the number the list sorts it by; -1 for none.
int Image(const QAbstractItemModel& model, int row, int column) {
    const QModelIndex index = model.index(row, column);
    // The picture is asked for first because toInt() gives 0 for a value that holds no number, and
    // 0 could not be told from an image numbered 0.
    if (model.data(index, Qt::DecorationRole).isNull())
        return -1;
    return model.data(index, kScanListSortRole).toInt();
}

// Lists the subjects from top to bottom in the order of the model given. The view's shown model
// gives the sorted order, and its rows() the order the rows took when added.
std::vector<QString> Subjects(const QAbstractItemModel& model) {
    std::vector<QString> subjects;
    for (int row = 0; row < model.rowCount(); ++row)
        subjects.push_back(Cell(model, row, kSubjectColumn));
    return subjects;
}

// Both sides are brought to one pixel format because QImage's comparison also fails on differing
// formats. The icon is rendered at the expected picture's size, and a null icon counts as a
// mismatch.
bool SameImage(const QIcon& icon, const QPixmap& expected) {
    return !icon.isNull() &&
           icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32) ==
               expected.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Clicks the middle of a column's header, away from the edges where a press would start a resize.
// The column is a logical index and the header is asked for its current place, so this also works
// after columns have moved. At the starting widths Subject begins at 360 and is 200 wide, so the
// click lands at x = 460.
void ClickHeader(CScanListFormView& view, int column) {
    QHeaderView* header = view.header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

TEST(FirstThenNewest, KeepsTheFirstOnTopAndTheOthersNewestFirst) {
    struct Case {
        std::vector<int> added;
        std::vector<int> shown;
    };
    // With 1, 2, 3 added, 1 stays on top, 2 goes beneath it, then 3 goes in above 2, which gives
    // 1, 3, 2. The empty case checks that a list without items reports size 0.
    const Case cases[] = {
        {{}, {}},
        {{1}, {1}},
        {{1, 2}, {1, 2}},
        {{1, 2, 3}, {1, 3, 2}},
        {{1, 2, 3, 4, 5}, {1, 5, 4, 3, 2}},
    };
    for (const auto& c : cases) {
        FirstThenNewest<int> list;
        std::vector<std::size_t> positions;
        for (int item : c.added)
            positions.push_back(list.Add(item));
        std::vector<int> shown;
        for (std::size_t i = 0; i < list.size(); ++i)
            shown.push_back(list.At(i));
        EXPECT_EQ(shown, c.shown) << c.added.size() << " added";
        // Add returns the shown position of the new item: 0 for the first and 1 for each later
        // one, whatever the length. A model needs that number to announce which row it inserts.
        for (std::size_t i = 0; i < positions.size(); ++i)
            EXPECT_EQ(positions[i], i == 0 ? 0u : 1u) << i;
    }
}

// Each copy or move of an item counts: a list that shifts its rows for every new one would make
// about n * n / 2 of them.
struct Counted {
    // Shared by all objects of the type, so a test has to set it to zero before it counts.
    static inline std::size_t moves = 0;
    Counted() = default;
    Counted(const Counted&) { ++moves; }
    Counted(Counted&&) noexcept { ++moves; }
    Counted& operator=(const Counted&) {
        ++moves;
        return *this;
    }
    Counted& operator=(Counted&&) noexcept {
        ++moves;
        return *this;
    }
};

TEST(FirstThenNewest, ManyItemsCostTheSameEach) {
    constexpr std::size_t kItems = 100000;
    FirstThenNewest<Counted> list;
    Counted::moves = 0;
    for (std::size_t i = 0; i < kItems; ++i)
        list.Add(Counted());
    // For 100000 items the bound is 200000 moves, where shifting the rows for each new one would
    // take about 5,000,000,000. It is tight enough to rule out a plain array that doubles from one
    // element: that makes 131071 moves while growing, on top of 100000 to put the items in.
    EXPECT_LE(Counted::moves, 2 * kItems);
    EXPECT_EQ(list.size(), kItems);
    list.Clear();
    EXPECT_TRUE(list.empty());
}

// The model stays consistent for Qt's views while rows come and go.
TEST(ScanListModel, PassesTheModelChecks) {
    CScanListModel model;
    // The tester listens to the model's signals and checks it at each change, so it must exist
    // before the first row is added. Fatal mode aborts the run at the first inconsistency. Being
    // declared after the model, it is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 20; ++i)
        model.AddRow(MakeScanListRow(Mail("m" + std::to_string(i))));
    // Adding again after emptying checks that the announced position starts over at 0. A stale 1
    // would be outside the empty model, and the tester would object.
    model.Clear();
    model.AddRow(MakeScanListRow(Described(8, "Review")));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), kScanListColumnCount);
}

// Both spies are connected before anything happens, so they count each signal from the start.
// Emptying three rows has to arrive as one removal of a range, and emptying a list without rows as
// no signal at all. A reset would make attached views drop their selection and current item.
TEST(ScanListModel, EmptyingRemovesTheRowsWithoutAResetAndAnEmptyListStaysQuiet) {
    CScanListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    model.Clear();
    EXPECT_EQ(removals.count(), 0);
    for (int i = 0; i < 3; ++i)
        model.AddRow(MakeScanListRow(Mail("m" + std::to_string(i))));
    model.Clear();
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    // Three calls of Clear were made, but only the second had rows to remove.
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(resets.count(), 0);
}

// Gives each test a fresh view of its own, not yet shown. Tests of cells and order work on it as
// it is; those that need mouse clicks, section sizes or paintings call show() themselves.
class ScanList : public ::testing::Test {
  protected:
    void SetUp() override {
        view_ = std::make_unique<CScanListFormView>();
        view_->resize(820, 240);
    }

    // Asks the view for its model at each call instead of keeping a pointer, so the answer is
    // right even after the view has changed its model. This is the order on screen, which sorting
    // can make differ from rows().
    const QAbstractItemModel& shown() const { return *view_->model(); }

    std::unique_ptr<CScanListFormView> view_;
};

// A takes row 0 and keeps it. B goes to row 1, and C then takes row 1 and pushes B down to row 2.
TEST_F(ScanList, RowsAreListedFirstThenNewestFirst) {
    for (const char* subject : {"A", "B", "C"})
        view_->AddScanListRow(Mail(subject));
    EXPECT_EQ(Subjects(shown()), (std::vector<QString>{"A", "C", "B"}));
}

TEST_F(ScanList, CellsByKind) {
    // In the three image fields -1 means that the cell shows no picture, as Image() reports it.
    struct Case {
        const char* name;
        engine::ItemRowRecord record;
        int importance;
        int type;
        int attachment;
        QString from, to, subject, date;
    };
    engine::ItemRowRecord urgent = Mail("Urgent");
    // Importance '2' brings up the high importance picture, and read state '0' the unread one. The
    // three attachments show the same single picture as the one attachment of the task below.
    urgent.chImportance = '2';
    urgent.chReadState = '0';
    urgent.nAttachments = 3;
    urgent.pszText4 = "Mon Jan  6 09:15:00 2025";
    engine::ItemRowRecord unmarked = Mail("Unmarked");
    unmarked.chReadState = 0;  // no message record: shown as read
    engine::ItemRowRecord noSubject = Mail("");
    // Leaves the record without a subject at all, which is not the same as an empty one. The cell
    // has to come out empty in both situations.
    noSubject.pszSubject.reset();
    engine::ItemRowRecord urgentMeeting = Described(8, "Board meeting");
    urgentMeeting.chImportance = '2';
    engine::ItemRowRecord oneAttachment = Described(12, "Report");
    oneAttachment.nAttachments = 1;
    // Kinds 9 and 14 share the contact picture. Kind 13 has no picture of its own here and falls
    // back to the one for read mail.
    const Case cases[] = {
        {"unread, important, attachments", urgent, image::kHighImportance, image::kUnreadMail,
         image::kAttachment, "Ann Lee", "Bob Stone", "Urgent", "Mon Jan  6 09:15:00 2025"},
        {"read", Mail("Read"), -1, image::kReadMail, -1, "Ann Lee", "Bob Stone", "Read", ""},
        {"no read state", unmarked, -1, image::kReadMail, -1, "Ann Lee", "Bob Stone", "Unmarked",
         ""},
        {"no subject", noSubject, -1, image::kReadMail, -1, "Ann Lee", "Bob Stone", "", ""},
        {"appointment", Described(8, "Dentist"), -1, image::kAppointment, -1, "", "", "Dentist",
         ""},
        {"important appointment", urgentMeeting, image::kHighImportance, image::kAppointment, -1,
         "", "", "Board meeting", ""},
        {"contact", Described(9, "Carol King"), -1, image::kContact, -1, "", "", "Carol King", ""},
        {"distribution list", Described(14, "Team"), -1, image::kContact, -1, "", "", "Team", ""},
        {"journal entry", Described(10, "Call"), -1, image::kJournal, -1, "", "", "Call", ""},
        {"note", Described(11, "Idea"), -1, image::kNote, -1, "", "", "Idea", ""},
        {"task with an attachment", oneAttachment, -1, image::kTask, image::kAttachment, "", "",
         "Report", ""},
        {"other kind", Described(13, "Post"), -1, image::kReadMail, -1, "", "", "Post", ""},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty list, so its row is the first one and is found at row 0.
        view_->ClearScanList();
        view_->AddScanListRow(c.record);
        // The checks below read row 0 and mean nothing without it. A failure here ends the whole
        // test, so the remaining cases are not run.
        ASSERT_EQ(shown().rowCount(), 1) << c.name;
        EXPECT_EQ(Image(shown(), 0, kImportanceColumn), c.importance) << c.name;
        EXPECT_EQ(Image(shown(), 0, kTypeColumn), c.type) << c.name;
        EXPECT_EQ(Image(shown(), 0, kAttachmentColumn), c.attachment) << c.name;
        EXPECT_EQ(Cell(shown(), 0, kFromColumn), c.from) << c.name;
        EXPECT_EQ(Cell(shown(), 0, kToColumn), c.to) << c.name;
        EXPECT_EQ(Cell(shown(), 0, kSubjectColumn), c.subject) << c.name;
        EXPECT_EQ(Cell(shown(), 0, kDateColumn), c.date) << c.name;
        // The picture shown is the one of the list's strip.
        if (c.type >= 0) {
            EXPECT_TRUE(SameImage(
                shown().data(shown().index(0, kTypeColumn), Qt::DecorationRole).value<QIcon>(),
                res::StripImage(res::kListImages, c.type)))
                << c.name;
        }
    }
}

// The records hold UTF-8 bytes, in which "ü" takes two and "東" three. Reading them one character
// per byte would give longer, garbled cells, so both cells are compared with the decoded text.
TEST_F(ScanList, NonAsciiTextIsShownWhole) {
    engine::ItemRowRecord record = Mail("Grüße aus Zürich – 東京");
    record.pszFrom = "Zoë Ødegård";
    view_->AddScanListRow(record);
    EXPECT_EQ(Cell(shown(), 0, kSubjectColumn), QString::fromUtf8("Grüße aus Zürich – 東京"));
    EXPECT_EQ(Cell(shown(), 0, kFromColumn), QString::fromUtf8("Zoë Ødegård"));
}

TEST_F(ScanList, ColumnsAndHeaders) {
    struct Column {
        const char* name;
        int width;
        int headerImage;  // -1: a text column, whose header shows its name
    };
    const Column columns[] = {
        {"Importance", 20, res::list_header_image::kImportance},
        {"Message Type", 20, res::list_header_image::kMessageType},
        {"Attachment", 20, res::list_header_image::kAttachment},
        {"From", 150, -1},
        {"To", 150, -1},
        {"Subject", 200, -1},
        {"Date", 120, -1},
    };
    // The loop below indexes the table by the model's column count. Stopping here keeps a model
    // with more columns from reading past the table's end.
    ASSERT_EQ(shown().columnCount(), static_cast<int>(std::size(columns)));
    // Narrower than the columns: every column keeps its starting width (the last one takes what
    // a wider list has to spare).
    view_->resize(500, 200);
    // The widths add up to 680, more than the 500 given to the view, so the last section has
    // nothing to stretch into and Date can be checked at its own 120.
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    QHeaderView* header = view_->header();
    EXPECT_TRUE(header->sectionsMovable());
    EXPECT_TRUE(header->sectionsClickable());
    for (int i = 0; i < shown().columnCount(); ++i) {
        const Column& c = columns[i];
        EXPECT_EQ(header->sectionSize(i), c.width) << c.name;
        // The tooltip carries the name for every column. For the three columns headed by a picture
        // it is the only place where the user can read it.
        EXPECT_EQ(shown().headerData(i, Qt::Horizontal, Qt::ToolTipRole).toString(),
                  QString(c.name));
        const QString text = shown().headerData(i, Qt::Horizontal).toString();
        const QIcon icon = shown().headerData(i, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        // A header shows either its name or its picture, not both, so each branch also checks that
        // the other one is absent.
        if (c.headerImage < 0) {
            EXPECT_EQ(text, QString(c.name));
            EXPECT_TRUE(icon.isNull()) << c.name;
        } else {
            EXPECT_TRUE(text.isEmpty()) << c.name;
            EXPECT_TRUE(SameImage(icon, res::StripImage(res::kListHeaderImages, c.headerImage)))
                << c.name;
        }
    }
}

TEST_F(ScanList, HeaderClickSortsTheDateByTimeNotText) {
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    // By text "Fri" < "Mon" < "Wed"; by time Monday, then Wednesday, then Friday; a row without
    // a time (another kind of item) before them all.
    view_->AddScanListRow(Dated("Wednesday", "Wed Jan  8 10:00:00 2025", 133808436000000000));
    // The file times count units of 100 ns. This one is 1,728,000,000,000 above Wednesday's, which
    // is two days, and Monday's is as far below it.
    view_->AddScanListRow(Dated("Friday", "Fri Jan 10 10:00:00 2025", 133810164000000000));
    view_->AddScanListRow(Dated("Monday", "Mon Jan  6 10:00:00 2025", 133806708000000000));
    view_->AddScanListRow(Described(8, "Meeting"));
    // Before any click the order is that of arrival: Wednesday on top as the first row, then
    // Meeting, Monday and Friday, newest first.
    ASSERT_EQ(Subjects(shown()),
              (std::vector<QString>{"Wednesday", "Meeting", "Monday", "Friday"}));

    ClickHeader(*view_, kDateColumn);
    EXPECT_EQ(view_->header()->sortIndicatorSection(), kDateColumn);
    // Which direction the first click gives is not fixed by the test. It is read from the
    // indicator, and the two expected orders are swapped to match, so the later clicks can be
    // checked as reversals of the first.
    const Qt::SortOrder first = view_->header()->sortIndicatorOrder();
    std::vector<QString> byTime{"Meeting", "Monday", "Wednesday", "Friday"};
    std::vector<QString> byTimeDown(byTime.rbegin(), byTime.rend());
    if (first != Qt::AscendingOrder)
        std::swap(byTime, byTimeDown);
    EXPECT_EQ(Subjects(shown()), byTime);
    ClickHeader(*view_, kDateColumn);
    EXPECT_EQ(Subjects(shown()), byTimeDown);
    // The third click returns to the first direction. The row added next has to find its place in
    // a list that is sorted at that moment.
    ClickHeader(*view_, kDateColumn);
    ASSERT_EQ(Subjects(shown()), byTime);

    // A row added to a sorted list takes its sorted place; the rows keep their own order.
    view_->AddScanListRow(Dated("Tuesday", "Tue Jan  7 10:00:00 2025", 133807572000000000));
    const std::vector<QString> all = Subjects(shown());
    ASSERT_EQ(all.size(), 5u);
    // By time the five are Meeting, Monday, Tuesday, Wednesday, Friday. Tuesday is at index 2 from
    // either end, so the direction does not matter.
    EXPECT_EQ(all[2], QString("Tuesday"));  // the middle of five, either way
    // Underneath, the new row went to row 1, directly after Wednesday, as it would in an unsorted
    // list. Sorting changes only what is shown.
    EXPECT_EQ(Subjects(view_->rows()),
              (std::vector<QString>{"Wednesday", "Tuesday", "Meeting", "Monday", "Friday"}));
}

TEST_F(ScanList, HeaderClickSortsTextColumns) {
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    for (const char* subject : {"b", "C", "a"})
        view_->AddScanListRow(Mail(subject));
    ClickHeader(*view_, kSubjectColumn);
    const bool ascending = view_->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    // "C" belongs after "b", so case is ignored. Comparing character codes would put the capital
    // first and give C, a, b.
    EXPECT_EQ(Subjects(shown()), ascending ? (std::vector<QString>{"a", "b", "C"})
                                           : (std::vector<QString>{"C", "b", "a"}));
}

// Columns the user moved or widened stay so when the first sort begins.
TEST_F(ScanList, SortingKeepsMovedAndWidenedColumns) {
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    for (const char* subject : {"b", "a"})
        view_->AddScanListRow(Mail(subject));
    QHeaderView* header = view_->header();
    // moveSection takes visual positions, hence the lookup of where Date is now. Its logical
    // index, which the model and ClickHeader use, is unchanged by the move.
    header->moveSection(header->visualIndex(kDateColumn), 0);
    header->resizeSection(kFromColumn, 190);
    ClickHeader(*view_, kSubjectColumn);
    // Sorting must keep the same header object. A new one would come with the starting order and
    // widths, and the pointer held here would no longer be the view's header.
    EXPECT_EQ(view_->header(), header);
    EXPECT_EQ(header->visualIndex(kDateColumn), 0);
    EXPECT_EQ(header->sectionSize(kFromColumn), 190);
    EXPECT_EQ(header->sortIndicatorSection(), kSubjectColumn);
    EXPECT_TRUE(header->sectionsMovable());
    EXPECT_EQ(shown().rowCount(), 2);
}

TEST_F(ScanList, EmptiedByTheFrameCallsAndListsAgainFromTheTop) {
    for (const char* subject : {"A", "B"})
        view_->AddScanListRow(Mail(subject));
    view_->ClearScanList();
    EXPECT_EQ(shown().rowCount(), 0);
    for (const char* subject : {"D", "E", "F"})
        view_->AddScanListRow(Mail(subject));
    // Emptying also gives up the top place. D, the first row after it, takes that place, and E and
    // F go beneath it, newest first.
    EXPECT_EQ(Subjects(shown()), (std::vector<QString>{"D", "F", "E"}));
    // The frame knows its windows only through this interface, so its ClearItems has to empty the
    // list just as ClearScanList does.
    app::IFrameView& frameView = *view_;
    frameView.ClearItems();
    EXPECT_EQ(shown().rowCount(), 0);
}

// Many rows through the whole view: every row lands, in order, and stays cheap to add.
TEST_F(ScanList, ManyRows) {
    // Row "0" stays on top, "99999" came last and is at row 1, and "1" has been pushed to the very
    // end. The view is shown before the rows are added, so its own work for each row is part of
    // the run.
    constexpr int kRows = 100000;
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    for (int i = 0; i < kRows; ++i)
        view_->AddScanListRow(Mail(std::to_string(i)));
    ASSERT_EQ(shown().rowCount(), kRows);
    EXPECT_EQ(Cell(shown(), 0, kSubjectColumn), "0");
    EXPECT_EQ(Cell(shown(), 1, kSubjectColumn), QString::number(kRows - 1));
    EXPECT_EQ(Cell(shown(), kRows - 1, kSubjectColumn), "1");
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the watched widget still paints itself.
        // Returning true would swallow the painting that is being counted.
        return false;
    }
    int paints = 0;
};

// Rows streaming in, each followed by a turn of the event loop as a load gives them: each row is
// in the list at once, but the shown list is drawn a few times a second, not once per row, and
// drawn again once the stream stops.
TEST_F(ScanList, AStreamOfRowsIsDrawnAFewTimesASecond) {
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    // An item view draws its rows in its viewport, so the paint events to count arrive there and
    // not at the view itself.
    PaintCounter counter(view_->viewport());
    // Forces one painting and waits for it. This shows that the counter works and gets the first
    // drawing out of the way before the measured part starts.
    view_->viewport()->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    constexpr int kRows = 400;
    QElapsedTimer clock;
    clock.start();
    const int paintsBefore = counter.paints;
    int paintsAtLastRow = 0;
    for (int i = 0; i < kRows; ++i) {
        view_->AddScanListRow(Mail(std::to_string(i)));
        ASSERT_EQ(view_->rows().rowCount(), i + 1);
        // Noted after the row is added but before the event loop turns. After the last pass it
        // holds the count from before the last row could be drawn, so any higher count later means
        // a drawing that includes that row.
        paintsAtLastRow = counter.paints;
        QCoreApplication::processEvents();
    }
    const int paintsDuring = counter.paints - paintsBefore;
    const qint64 elapsed = clock.elapsed();
    // A hold's end may be drawn twice (the rows, then the layout Qt does after them), and the
    // scroll bar's first appearance adds a painting: the bound is the rate's order, not its count.
    EXPECT_LE(paintsDuring, 2 * (elapsed / CScanListFormView::kRepaintIntervalMs) + 4)
        << paintsDuring << " paintings in " << elapsed << " ms";
    // The bound above grows with the time taken, so a slow run could satisfy it with many
    // paintings. This one is fixed: 400 rows must cause fewer than 100.
    EXPECT_LT(paintsDuring, kRows / 4);
    // The last row is drawn, at the latest once the stream has stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > paintsAtLastRow; }));
    // Once the stream is over, the hold must have ended and updates must be on again. Otherwise
    // later changes to the list would not reach the screen.
    EXPECT_FALSE(view_->RepaintsHeld());
    EXPECT_TRUE(view_->viewport()->updatesEnabled());
    EXPECT_EQ(Cell(shown(), 1, kSubjectColumn), QString::number(kRows - 1));
}

TEST(ScanListWindow, IsTheFramesWindowZero) {
    auto& registry = app::CFrameWindowRegistry::instance();
    registry.Clear();
    RegisterFrameWindows();
    // Declared before the windows made for it, so it is destroyed after them.
    testing::FakeViewFrame frame;
    // Make returns a plain pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<app::IFrameView> made(registry.Make(app::kScanListWindow, frame));
    ASSERT_NE(made, nullptr);
    // AsScanList tells the scan list from the frame's other windows: it gives the interface for
    // window 0 and null for the journal window below.
    EXPECT_NE(app::AsScanList(made.get()), nullptr);
    std::unique_ptr<app::IFrameView> other(registry.Make(app::kJournalWindow, frame));
    EXPECT_EQ(app::AsScanList(other.get()), nullptr);
    registry.Clear();
    app::SetFrameSplitterFactory(nullptr);
}

// Eight records of different kinds for the screenshots. The times 1, 2 and 3 only keep the order
// of the dated rows and do not match their texts, which are what the pictures show.
std::vector<engine::ItemRowRecord> SeveralKinds() {
    engine::ItemRowRecord first = Dated("Quarterly figures", "Mon Jan  6 09:15:00 2025", 1);
    first.chImportance = '2';
    first.chReadState = '0';
    first.nAttachments = 2;
    engine::ItemRowRecord reply = Dated("Re: Quarterly figures", "Tue Jan  7 11:02:41 2025", 2);
    reply.pszFrom = "Bob Stone";
    reply.pszTo = "Ann Lee; Carol King";
    engine::ItemRowRecord newsletter = Dated("Grüße aus Zürich", "Wed Jan  8 16:40:05 2025", 3);
    newsletter.pszFrom = "Zoë Ødegård";
    newsletter.chReadState = '0';
    engine::ItemRowRecord task = Described(12, "Send the invoices");
    task.nAttachments = 1;
    return {first,
            reply,
            newsletter,
            Described(8, "Team meeting"),
            Described(9, "Carol King"),
            Described(11, "Call the printer"),
            task,
            Described(10, "Phone call with Bob")};
}

// Written into the build folder to be looked at.
TEST(ScanListScreenshot, SeveralKindsOfRows) {
    CScanListFormView view;
    view.resize(700, 210);
    for (const auto& record : SeveralKinds())
        view.AddScanListRow(record);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QDir().mkpath(QStringLiteral(VELMARQ_SCREENSHOT_DIR));
    EXPECT_TRUE(view.grab().save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/scan_list.png")));
}

// The real frame makes its window 0 from the registry; its reset empties the list.
TEST(ScanListScreenshot, InTheFrame) {
    app::CFrameWindowRegistry::instance().Clear();
    RegisterFrameWindows();
    // The folder and the message service are declared outside the inner block, so they outlive the
    // frame that uses them. The block also makes sure that the frame is gone before the registry
    // is cleared at the end.
    QTemporaryDir temp;
    testing::TimedMessageService messages;
    {
        app::CMainFrame frame(*app::CVelmarqApp::instance(),
                              testing::StandaloneFrameOptions(messages, temp));
        ASSERT_TRUE(frame.Create());
        app::IScanList* list = app::AsScanList(frame.frameWindow(app::kScanListWindow));
        ASSERT_NE(list, nullptr);
        frame.resize(1000, 600);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.SwitchView(0);
        // The interface from the frame only takes rows. The concrete view is needed to ask whether
        // repaints are held and to count the rows.
        auto* view = dynamic_cast<CScanListFormView*>(list);
        ASSERT_NE(view, nullptr);
        for (const auto& record : SeveralKinds())
            list->AddScanListRow(record);
        // Rows that came right after a drawing are drawn a moment later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->RepaintsHeld(); }));
        // Lets the painting that is due after the hold run before the frame is grabbed.
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(VELMARQ_SCREENSHOT_DIR));
        EXPECT_TRUE(
            frame.grab().save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/scan_list_frame.png")));
        EXPECT_EQ(view->model()->rowCount(), 8);
        frame.ResetSessionState();
        EXPECT_EQ(view->model()->rowCount(), 0);
    }
    app::CFrameWindowRegistry::instance().Clear();
    app::SetFrameSplitterFactory(nullptr);
}

}  // namespace
}  // namespace velmarq::ui
