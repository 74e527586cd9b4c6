// The mail list's three models: the cells of each kind of row, the order of a sort (stable), the
// groups and their captions (Date by the local day, in two time zones), the filter fields, all of
// them together, and Qt's model checks through resets, sorts, groups and filters.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>

#include <map>
#include <string>
#include <vector>

#include "res/image_ids.h"
#include "tests/ui/mail/mail_rows.h"
#include "ui/controls/list_icons.h"
#include "ui/mail/mail_cell_delegate.h"
#include "ui/mail/mail_group_proxy.h"
#include "ui/mail/mail_rows_model.h"
#include "ui/mail/report_sort_filter_proxy.h"
#include "ui/mail/scan_list_model.h"

namespace velmarq::ui {
namespace {

using testing::MailRow;
using testing::MailRowSpec;
using testing::ScopedTimeZone;

constexpr std::int64_t kMonday = 1709510400;  // 2024-03-04 00:00 UTC
constexpr std::int64_t kHour = 3600;

// The three models as the mail view stacks them.
struct Models {
    // The proxies take references to the models below them, so the order of the members matters:
    // they are built as declared, rows first and grouped last, and destroyed the other way round.
    Models() : sorted(rows), grouped(rows, sorted) {}
    CMailRowsModel rows;
    CReportSortFilterProxy sorted;
    CMailGroupProxy grouped;

    // What the list shows, top down: a caption by its text, a row as "#" and its folder row.
    std::vector<std::string> Shown() const {
        // FolderRow leads back through grouping, filter and sort to the place in the chain, so
        // "#3" means the same mail in whatever order the list is.
        std::vector<std::string> shown;
        for (int row = 0; row < grouped.rowCount(); ++row) {
            if (grouped.IsCaption(row))
                shown.push_back(grouped.index(row, 0).data().toString().toStdString());
            else
                shown.push_back("#" + std::to_string(grouped.FolderRow(row)));
        }
        return shown;
    }
};

// In UTC the times fall on Monday 10:00, Tuesday 09:00, Monday 08:00, none, and Tuesday 15:00.
// Names and subjects differ in case, so a comparison that minds case gives another order. Row 1 is
// the unread one ('0'). Rows 1, 3 and 4 carry importance '2', but row 4 is of kind 8, an
// appointment, and the importance cases expect it among the normal rows.
app::MailChain FiveRows() {
    app::MailChain rows;
    rows.push_back(MailRow({"Ann", "Bob", "beta", kMonday + 10 * kHour}));
    rows.push_back(MailRow({"bob", "Ann", "Alpha", kMonday + 33 * kHour, 2, '0', '2'}));
    rows.push_back(MailRow({"Carl", "Bob", "alpha", kMonday + 8 * kHour}));
    rows.push_back(MailRow({"ann", "Dan", "Gamma", std::nullopt, 1, '1', '2'}));
    rows.push_back(MailRow({"", "", "Meeting", kMonday + 39 * kHour, 0, '1', '2', 8}));
    return rows;
}

struct MappingCase {
    const char* name;
    // -1 shows the list without groups.
    int groupColumn;
    // -1 leaves the rows unsorted, and `order` then has no effect.
    int sortColumn;
    Qt::SortOrder order;
    // Column to the text typed for it. A row has to match all of them, as "FilterTwoFields" shows:
    // "an" alone lets rows 0 and 3 through, and "bob" leaves row 0.
    std::map<int, QString> filters;
    std::vector<std::string> shown;
};

class MailListMapping : public ::testing::TestWithParam<MappingCase> {};

// Sets the rows, then the sort, the filters and the grouping, and compares the list as a whole, so
// a misplaced caption fails as much as a misplaced row.
TEST_P(MailListMapping, ShowsTheRowsInThisOrder) {
    // Date captions and date filters go by local time, so the zone is fixed before a model exists.
    const ScopedTimeZone utc("UTC0");
    const MappingCase& test = GetParam();
    // SetRows is given a pointer. The folder is declared before the models and so outlives them.
    const app::MailChain folder = FiveRows();
    Models models;
    models.rows.SetRows(&folder);
    if (test.sortColumn >= 0)
        models.sorted.sort(test.sortColumn, test.order);
    for (const auto& [column, text] : test.filters)
        models.sorted.SetFilterText(column, text);
    models.grouped.SetGroupColumn(test.groupColumn);
    EXPECT_EQ(models.Shown(), test.shown);
}

const std::vector<std::string> kFolderOrder = {"#0", "#1", "#2", "#3", "#4"};

// Sorting and grouping can split a column differently: attachments sort by count (0, 0, 0, 1, 2)
// but form two groups, without and with. A group's caption takes its text from its first row, so
// "Alpha" and "alpha" stand under "Alpha". A descending sort on the grouped column turns the
// groups round too. In "GroupFilterSort" the filter "A" drops row 4, "Meeting"; the days then keep
// their order, and within Monday "alpha" (#2) comes before "beta" (#0).
INSTANTIATE_TEST_SUITE_P(
    Table, MailListMapping,
    ::testing::Values(
        MappingCase{"FolderOrder", -1, -1, Qt::AscendingOrder, {}, kFolderOrder},
        // Ties keep the folder's order, both ways.
        MappingCase{"SubjectUp",
                    -1,
                    kSubjectColumn,
                    Qt::AscendingOrder,
                    {},
                    {"#1", "#2", "#0", "#3", "#4"}},
        MappingCase{"SubjectDown",
                    -1,
                    kSubjectColumn,
                    Qt::DescendingOrder,
                    {},
                    {"#4", "#3", "#0", "#1", "#2"}},
        MappingCase{
            "FromUp", -1, kFromColumn, Qt::AscendingOrder, {}, {"#4", "#0", "#3", "#1", "#2"}},
        MappingCase{"ToUp", -1, kToColumn, Qt::AscendingOrder, {}, {"#4", "#1", "#0", "#2", "#3"}},
        MappingCase{"DateUpNoTimeFirst",
                    -1,
                    kDateColumn,
                    Qt::AscendingOrder,
                    {},
                    {"#3", "#2", "#0", "#1", "#4"}},
        MappingCase{"ImportanceHighFirst",
                    -1,
                    kImportanceColumn,
                    Qt::AscendingOrder,
                    {},
                    {"#1", "#3", "#0", "#2", "#4"}},
        MappingCase{
            "TypeByImage", -1, kTypeColumn, Qt::AscendingOrder, {}, {"#1", "#0", "#2", "#3", "#4"}},
        MappingCase{"AttachmentByCount",
                    -1,
                    kAttachmentColumn,
                    Qt::AscendingOrder,
                    {},
                    {"#0", "#2", "#4", "#3", "#1"}},
        MappingCase{"GroupSubject",
                    kSubjectColumn,
                    -1,
                    Qt::AscendingOrder,
                    {},
                    {"Subject: Alpha", "#1", "#2", "Subject: beta", "#0", "Subject: Gamma", "#3",
                     "Subject: Meeting", "#4"}},
        MappingCase{"GroupDate",
                    kDateColumn,
                    -1,
                    Qt::AscendingOrder,
                    {},
                    {"Date: (none)", "#3", "Date: Mon Mar  4 2024", "#0", "#2",
                     "Date: Tue Mar  5 2024", "#1", "#4"}},
        MappingCase{"GroupDateSortedDown",
                    kDateColumn,
                    kDateColumn,
                    Qt::DescendingOrder,
                    {},
                    {"Date: Tue Mar  5 2024", "#4", "#1", "Date: Mon Mar  4 2024", "#0", "#2",
                     "Date: (none)", "#3"}},
        MappingCase{"GroupAttachment",
                    kAttachmentColumn,
                    -1,
                    Qt::AscendingOrder,
                    {},
                    {"Attachment: Without Attachments", "#0", "#2", "#4",
                     "Attachment: With Attachments", "#1", "#3"}},
        MappingCase{"GroupType",
                    kTypeColumn,
                    -1,
                    Qt::AscendingOrder,
                    {},
                    {"Message Type: Unread", "#1", "Message Type: Read", "#0", "#2", "#3",
                     "Message Type: Appointment", "#4"}},
        MappingCase{"GroupImportance",
                    kImportanceColumn,
                    -1,
                    Qt::AscendingOrder,
                    {},
                    {"Importance: High", "#1", "#3", "Importance: Normal", "#0", "#2", "#4"}},
        MappingCase{"FilterFrom", -1, -1, Qt::AscendingOrder, {{kFromColumn, "ANN"}}, {"#0", "#3"}},
        MappingCase{"FilterTwoFields",
                    -1,
                    -1,
                    Qt::AscendingOrder,
                    {{kFromColumn, "an"}, {kToColumn, "bob"}},
                    {"#0"}},
        MappingCase{"FilterDateText",
                    -1,
                    -1,
                    Qt::AscendingOrder,
                    {{kDateColumn, "tue mar  5"}},
                    {"#1", "#4"}},
        MappingCase{"FilterNothingMatches", -1, -1, Qt::AscendingOrder, {{kToColumn, "zz"}}, {}},
        MappingCase{"GroupFilterSort",
                    kDateColumn,
                    kSubjectColumn,
                    Qt::AscendingOrder,
                    {{kSubjectColumn, "A"}},
                    {"Date: (none)", "#3", "Date: Mon Mar  4 2024", "#2", "#0",
                     "Date: Tue Mar  5 2024", "#1"}}),
    [](const ::testing::TestParamInfo<MappingCase>& param) { return param.param.name; });

TEST(MailListModels, ZeroAndOneRow) {
    const app::MailChain none;
    const app::MailChain one = {MailRow({"Ann", "Bob", "Only", std::nullopt})};
    // Runs the same steps without groups and grouped by subject.
    for (const int group : {-1, static_cast<int>(kSubjectColumn)}) {
        Models models;
        // The grouping is chosen before there are rows, so it has to hold through both resets that
        // follow.
        models.grouped.SetGroupColumn(group);
        models.rows.SetRows(&none);
        // An empty folder has no caption either.
        EXPECT_TRUE(models.Shown().empty());
        models.rows.SetRows(&one);
        const std::vector<std::string> shown =
            group < 0 ? std::vector<std::string>{"#0"}
                      : std::vector<std::string>{"Subject: Only", "#0"};
        EXPECT_EQ(models.Shown(), shown);
        models.sorted.sort(kDateColumn, Qt::DescendingOrder);
        // The row has no time and nothing to be compared with. The sort must leave it in place,
        // with its caption when grouped: one line or two.
        EXPECT_EQ(models.grouped.rowCount(), group < 0 ? 1 : 2);
    }
}

TEST(MailListModels, SortIsStableOverManyEqualKeys) {
    app::MailChain folder;
    // The names differ only in case, and time and type are the same for all rows, so every row has
    // an equal key in the columns sorted below. An unstable sort may still keep a handful of equal
    // rows in order; 300 make that unlikely.
    for (int i = 0; i < 300; ++i)
        folder.push_back(MailRow({i % 2 ? "SAME" : "same", "x", "s", kMonday}));
    Models models;
    models.rows.SetRows(&folder);
    for (const int column : {kFromColumn, kDateColumn, kTypeColumn}) {
        // The descending sort follows an ascending one on the same models. Equal rows must not be
        // turned round by it: row n of the list stays row n of the folder both ways.
        for (const auto order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            models.sorted.sort(column, order);
            for (int row = 0; row < 300; ++row)
                ASSERT_EQ(models.grouped.FolderRow(row), row) << column << " " << order;
        }
    }
}

// Two mails half an hour either side of midnight UTC: two days in London's winter time, one day
// in Tokyo and one in New York.
TEST(MailListModels, DateGroupsFollowTheLocalDay) {
    struct Zone {
        const char* rule;
        std::vector<std::string> shown;
    };
    const std::int64_t midnight = kMonday + 6 * 24 * kHour;  // Sun 2024-03-10 00:00 UTC
    // In these zone rules the sign is the reverse of the usual one: JST-9 is nine hours ahead of
    // UTC, EST5 five hours behind. The mails at 23:30 and 00:30 UTC are therefore 08:30 and 09:30
    // on the 10th in Tokyo, and 18:30 and 19:30 on the 9th in New York.
    const Zone zones[] = {
        {"UTC0", {"Date: Sat Mar  9 2024", "#0", "Date: Sun Mar 10 2024", "#1"}},
        {"JST-9", {"Date: Sun Mar 10 2024", "#0", "#1"}},
        {"EST5", {"Date: Sat Mar  9 2024", "#0", "#1"}},
    };
    for (const Zone& zone : zones) {
        // Set before the models are built, and anew in each round, so no day worked out for the
        // zone before can be carried over.
        const ScopedTimeZone local(zone.rule);
        const app::MailChain folder = {MailRow({"a", "b", "before", midnight - 1800}),
                                       MailRow({"a", "b", "after", midnight + 1800})};
        Models models;
        models.rows.SetRows(&folder);
        models.grouped.SetGroupColumn(kDateColumn);
        EXPECT_EQ(models.Shown(), zone.shown) << zone.rule;
    }
}

struct RowCase {
    const char* name;
    MailRowSpec spec;
    int importanceImage;  // -1 none
    // Compared twice: with the number TypeImage returns and with the pixels of the icon in the
    // cell.
    int typeImage;
    // Whether the attachment cell shows an icon.
    bool clip;
    // The text of the date cell in UTC; empty for a mail without a time.
    const char* date;
};

class MailRowCells : public ::testing::TestWithParam<RowCase> {};

// Two QIcon objects cannot be compared for equal content, so both are drawn at 16 pixels and the
// pictures compared. A decoration that holds no icon gives an empty picture.
bool SameImage(const QVariant& decoration, int image) {
    const QIcon expected = CListIcons().RowIcon(image);
    return decoration.value<QIcon>().pixmap(16).toImage() == expected.pixmap(16).toImage();
}

TEST_P(MailRowCells, ShowTheRowsImagesAndTime) {
    const ScopedTimeZone utc("UTC0");
    const RowCase& test = GetParam();
    const app::MailChain folder = {MailRow(test.spec)};
    CMailRowsModel model;
    model.SetRows(&folder);
    // Reads the cell through the model's public data, as a view would. The folder has one row, so
    // the row is always 0.
    const auto cell = [&](int column, int role) { return model.index(0, column).data(role); };
    // A missing importance image has to be an invalid value, not an empty icon.
    if (test.importanceImage < 0) {
        EXPECT_FALSE(cell(kImportanceColumn, Qt::DecorationRole).isValid());
    } else {
        EXPECT_TRUE(SameImage(cell(kImportanceColumn, Qt::DecorationRole), test.importanceImage));
    }
    EXPECT_EQ(model.TypeImage(0), test.typeImage);
    EXPECT_TRUE(SameImage(cell(kTypeColumn, Qt::DecorationRole), test.typeImage));
    EXPECT_EQ(cell(kAttachmentColumn, Qt::DecorationRole).isValid(), test.clip);
    if (test.clip) {
        EXPECT_TRUE(
            SameImage(cell(kAttachmentColumn, Qt::DecorationRole), res::list_image::kAttachment));
    }
    // The cell shows the same icon for one attachment or many; the number itself comes through a
    // role of its own.
    EXPECT_EQ(cell(kAttachmentColumn, kMailAttachmentCountRole).toUInt(), test.spec.attachments);
    EXPECT_EQ(cell(kDateColumn, Qt::DisplayRole).toString().toStdString(), test.date);
    // The subject is passed on as it is: "<b>s</b>" in the last row keeps its tags as characters.
    EXPECT_EQ(cell(kSubjectColumn, Qt::DisplayRole).toString().toStdString(), test.spec.subject);
    // Qt shows a tooltip that looks like HTML as rich text, so a subject with tags offered as one
    // would be rendered. No column offers any.
    for (int column = 0; column < kScanListColumnCount; ++column)
        EXPECT_FALSE(cell(column, Qt::ToolTipRole).isValid()) << column;
}

namespace image = res::list_image;
constexpr std::int64_t k1998 = 884163903;   // Wed 1998-01-07 09:05:03 UTC
// Negative, since it counts back from 1970. It must still give a date and not be taken for a
// missing time.
constexpr std::int64_t k1950 = -616852800;  // Thu 1950-06-15 12:00:00 UTC
constexpr const char* k1998Text = "Wed Jan  7 09:05:03 1998";

// Kinds 8 to 12 and 14 have an image of their own, shared by 9 and 14, and show no importance even
// when it is '2'. Kind 13 lies between them but is treated as a mail, with importance and read
// state. A read state of '\0' counts as read, so of the states tried here only '0' gives the
// unread image.
INSTANTIATE_TEST_SUITE_P(
    Table, MailRowCells,
    ::testing::Values(
        RowCase{"Unread", {"a", "b", "s", k1998, 0, '0'}, -1, image::kUnreadMail, false, k1998Text},
        RowCase{"Read", {"a", "b", "s", k1998, 0, '1'}, -1, image::kReadMail, false, k1998Text},
        RowCase{
            "NoReadState", {"a", "b", "s", k1998, 0, '\0'}, -1, image::kReadMail, false, k1998Text},
        RowCase{"HighMail",
                {"a", "b", "s", k1998, 0, '1', '2'},
                image::kHighImportance,
                image::kReadMail,
                false,
                k1998Text},
        RowCase{"HighAppointment",
                {"a", "b", "s", k1998, 0, '1', '2', 8},
                -1,
                image::kAppointment,
                false,
                k1998Text},
        RowCase{
            "Contact", {"", "", "s", k1998, 0, '1', '2', 9}, -1, image::kContact, false, k1998Text},
        RowCase{"Journal",
                {"", "", "s", k1998, 0, '1', '2', 10},
                -1,
                image::kJournal,
                false,
                k1998Text},
        RowCase{"Note", {"", "", "s", k1998, 0, '1', '2', 11}, -1, image::kNote, false, k1998Text},
        RowCase{"Task", {"", "", "s", k1998, 0, '1', '2', 12}, -1, image::kTask, false, k1998Text},
        RowCase{"KindThirteenShowsImportance",
                {"", "", "s", k1998, 0, '1', '2', 13},
                image::kHighImportance,
                image::kReadMail,
                false,
                k1998Text},
        RowCase{"DistributionList",
                {"", "", "s", k1998, 0, '1', '2', 14},
                -1,
                image::kContact,
                false,
                k1998Text},
        RowCase{"NoTime", {"a", "b", "s", std::nullopt}, -1, image::kReadMail, false, ""},
        RowCase{"Before1970",
                {"a", "b", "s", k1950},
                -1,
                image::kReadMail,
                false,
                "Thu Jun 15 12:00:00 1950"},
        RowCase{"ThreeAttachments",
                {"a", "b", "<b>s</b>", k1998, 3},
                -1,
                image::kReadMail,
                true,
                k1998Text}),
    [](const ::testing::TestParamInfo<RowCase>& param) { return param.param.name; });

// Qt's checks on all three models at once, through what the user can do to the list.
TEST(MailListModels, PassQtsModelChecks) {
    // The columns repeat at different intervals, so keys are shared by many rows and the columns
    // do not sort alike: 37 senders, 11 recipients, 101 subjects. Times are 977 seconds apart,
    // which spreads the folder over about 113 days, and every thirteenth mail, from the first on,
    // has none.
    app::MailChain large;
    for (int i = 0; i < 10000; ++i)
        large.push_back(
            MailRow({"from " + std::to_string(i % 37), "to " + std::to_string(i % 11),
                     "subject " + std::to_string(i % 101),
                     i % 13 ? std::optional(kMonday + i * 977) : std::nullopt,
                     static_cast<std::uint32_t>(i % 10 == 0 ? 2 : 0), i % 3 ? '1' : '0',
                     i % 7 ? '1' : '2', static_cast<std::uint32_t>(i % 17 == 0 ? 8 : 1)}));
    const app::MailChain empty;
    Models models;
    // With Fatal, a failed check ends the test program at once, so the steps below need no
    // expectation of their own to count as tested.
    const auto mode = QAbstractItemModelTester::FailureReportingMode::Fatal;
    // The testers are attached before the first SetRows, so they follow the signals of every
    // change from the empty list on. They are declared after the models and let go of them first.
    QAbstractItemModelTester rowsTester(&models.rows, mode);
    QAbstractItemModelTester sortedTester(&models.sorted, mode);
    QAbstractItemModelTester groupedTester(&models.grouped, mode);
    models.rows.SetRows(&large);
    EXPECT_EQ(models.grouped.rowCount(), 10000);
    for (int column = 0; column < kScanListColumnCount; ++column) {
        // Sorts every column both ways over the full list, while the testers watch how the proxies
        // move their indexes.
        models.sorted.sort(column, Qt::AscendingOrder);
        models.sorted.sort(column, Qt::DescendingOrder);
    }
    models.grouped.SetGroupColumn(kDateColumn);
    models.grouped.SetGroupColumn(kSubjectColumn);
    models.sorted.sort(kFromColumn, Qt::AscendingOrder);
    // Filters as someone typing would: the first three texts narrow the list step by step.
    for (const char* typed : {"s", "su", "subject 1", "subject 12"})
        models.sorted.SetFilterText(kSubjectColumn, QString::fromUtf8(typed));
    // Adds a second field, so both filters hold at once until ClearFilters.
    models.sorted.SetFilterText(kFromColumn, "from 3");
    models.sorted.ClearFilters();
    // All 10,000 rows are back after the filters are cleared, and the subject groups are still on,
    // so the captions come on top of that number.
    EXPECT_GT(models.grouped.rowCount(), 10000);
    models.grouped.SetGroupColumn(-1);
    EXPECT_EQ(models.grouped.rowCount(), 10000);
    models.rows.SetRows(&empty);
    // Grouping and filtering are tried on an empty chain as well, where there are no rows to map.
    models.grouped.SetGroupColumn(kDateColumn);
    models.sorted.SetFilterText(kToColumn, "x");
    // A null chain is accepted as no rows, here with a filter and a grouping still set.
    models.rows.SetRows(nullptr);
    EXPECT_EQ(models.grouped.rowCount(), 0);
}

// Texts that agree in their first 16 folded bytes are still ordered by the rest, and texts equal
// once folded keep the folder's order.
TEST(MailListModels, LongCommonBeginningsAreOrderedByTheirRest) {
    // The first 21 characters are the same in all four once case is folded, so the order rests on
    // what follows them.
    app::MailChain folder;
    for (const char* subject : {"Re: quarterly figures, part b", "RE: QUARTERLY FIGURES, PART A",
                                "re: quarterly figures, part a", "Re: quarterly figures"})
        folder.push_back(MailRow({"a", "b", subject, kMonday}));
    Models models;
    models.rows.SetRows(&folder);
    models.sorted.sort(kSubjectColumn, Qt::AscendingOrder);
    // #3 ends where the others go on, so it comes first. #1 and #2 are equal when folded and keep
    // the folder's order, and "part b" is last.
    EXPECT_EQ(models.Shown(), (std::vector<std::string>{"#3", "#1", "#2", "#0"}));
    models.grouped.SetGroupColumn(kSubjectColumn);
    // Four rows and three captions: #1 and #2 differ only in case and share a group.
    EXPECT_EQ(models.grouped.rowCount(), 7);
}

TEST(MailListCells, ALongTextIsCutWithAnEllipsisWithinTheCell) {
    // The braces matter: with round brackets this line would declare a function and not a
    // variable.
    const QFontMetrics metrics{QFont()};
    const QString longText = QString(300, QChar('w'));
    for (const int width : {40, 210, 900}) {
        const QString shown = ElidedCellText(longText, metrics, width);
        // U+2026 is the single ellipsis character, not three dots.
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << width;
        // The width holds for the whole result, so the ellipsis has to fit into the cell along
        // with the text before it.
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << width;
    }
    // A text that fits comes back unchanged, without an ellipsis.
    EXPECT_EQ(ElidedCellText(QStringLiteral("short"), metrics, 210), QStringLiteral("short"));
    // Narrow characters beyond what is laid out still end in an ellipsis.
    const QString narrow = QString(400, QChar('i'));
    EXPECT_TRUE(ElidedCellText(narrow, metrics, 900).endsWith(QChar(0x2026)));
}

}  // namespace
}  // namespace velmarq::ui
