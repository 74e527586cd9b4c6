// Columns as wide as their text when a list opens: all of it when the list is wide enough, else
// the widest columns give up room first, so that short ones are read whole.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "app/common/column_fit.h"

namespace velmarq::app {
namespace {

TEST(ColumnFit, TheWidestGiveUpRoomFirst) {
    const struct {
        std::vector<int> wanted;
        int available;
        std::vector<int> widths;
    } cases[] = {
        {{100, 50, 300}, 500, {100, 50, 300}},  // all fit
        {{100, 50, 300}, 300, {100, 50, 150}},  // the long one shares what is left
        {{200, 50, 300}, 300, {125, 50, 125}},  // two long ones share alike
        {{200, 300}, 40, {40, 40}},             // never under the least
        {{30, 300}, 40, {30, 40}},              // a short column keeps its own width
        {{}, 100, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SharedColumnWidths(c.wanted, c.available, 40), c.widths);
}

// A list of a long path, a date and a kind: the date and the kind are read whole.
TEST(ColumnFit, ShortColumnsAreReadWholeInANarrowList) {
    QStandardItemModel model(1, 3);
    const QString path(QStringLiteral("/home/user/mail/").repeated(20));
    const QString date = QStringLiteral("12/15/2026 12:00:00 PM");
    const QString kind = QStringLiteral("Mail");
    model.setItem(0, 0, new QStandardItem(path));
    model.setItem(0, 1, new QStandardItem(date));
    model.setItem(0, 2, new QStandardItem(kind));
    QTableView view;
    view.setModel(&model);
    view.resize(500, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    FitColumnsToText(view);
    const QFontMetrics metrics = view.fontMetrics();
    EXPECT_GE(view.columnWidth(1), metrics.horizontalAdvance(date));
    EXPECT_GE(view.columnWidth(2), metrics.horizontalAdvance(kind));
    EXPECT_LE(view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2),
              view.viewport()->width());
}

}  // namespace
}  // namespace velmarq::app
