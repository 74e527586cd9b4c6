// The help window opens centred on the main window, also when a dialog of it asks for help.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "app/shell/help_window.h"
#include "res/help_page.h"

namespace velmarq::app {
namespace {

TEST(HelpPlace, TheHelpWindowOpensCentredOnTheMainWindow) {
    QWidget main;
    main.setGeometry(140, 90, 1100, 760);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Asked by the main window, and by a dialog of it that sits elsewhere.
    QDialog dialog(&main);
    dialog.setGeometry(20, 30, 300, 200);
    dialog.show();
    for (QWidget* owner : {&main, static_cast<QWidget*>(&dialog)}) {
        CHelpWindow* help =
            ShowHelpTopic(owner, res::kHelpStartTopic, [](const QUrl&) { return true; });
        ASSERT_NE(help, nullptr);
        const QPoint offset = help->frameGeometry().center() - main.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
        help->close();
    }
}

}  // namespace
}  // namespace velmarq::app
