// The ribbon's own parts: the category tabs, the application button and the "Style" menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>

#include <tuple>

#include "app/shell/ribbon_bar.h"
#include "app/shell/ribbon_status_bar.h"

namespace velmarq::app {
namespace {

TEST(RibbonBar, ActiveCategoryFollowsTheTabsAndIgnoresUnknownIndexes) {
    CBCGPRibbonBar1 ribbon;
    const int first = ribbon.addCategory(QStringLiteral("First"));
    const int second = ribbon.addCategory(QStringLiteral("Second"));
    EXPECT_EQ(ribbon.activeCategory(), first);
    // The spy is attached only after both categories exist, so a signal sent while they were being
    // added would not count. The single signal expected below belongs to the switch to the second
    // tab.
    QSignalSpy changed(&ribbon, &CBCGPRibbonBar1::activeCategoryChanged);
    ribbon.setActiveCategory(second);
    EXPECT_EQ(ribbon.activeCategory(), second);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().front().toInt(), second);
    // With two categories, 0 and 1 are the valid indexes. 7 lies past the end and -1 before the
    // start, and both must leave the second category active. The same rule makes addPanel return
    // null for category 5, and findCategory answers -1 for a name it does not have.
    ribbon.setActiveCategory(7);
    ribbon.setActiveCategory(-1);
    EXPECT_EQ(ribbon.activeCategory(), second);
    EXPECT_EQ(ribbon.addPanel(5, QStringLiteral("Nowhere")), nullptr);
    EXPECT_EQ(ribbon.findCategory(QStringLiteral("Third")), -1);
}

TEST(RibbonBar, StyleMenuHoldsTheEightLooksInThreeGroups) {
    CBCGPRibbonBar1 ribbon;
    EXPECT_EQ(ribbon.styleButton()->text().toStdString(), "Style");
    EXPECT_EQ(ribbon.styleButton()->menu(), ribbon.styleMenu());
    // Action texts keep their ampersands, so the comparison covers the shortcut letters too. Those
    // letters differ across the seven entries that have one, which lets a single key press pick
    // one entry. A "-" stands for a separator.
    const char* expected[] = {"Office 2007 &Blue Theme",
                              "Office 2007 B&lack Theme",
                              "Office 2007 &Silver Theme",
                              "Office 2007 &Aqua Theme",
                              "-",
                              "Office 2010 Bl&ue Theme",
                              "Office 2010 Bla&ck Theme",
                              "Office 2010 Sil&ver Theme",
                              "-",
                              "Office 2013"};
    const auto entries = ribbon.styleMenu()->actions();
    ASSERT_EQ(entries.size(), 10);
    // The look numbers run on across the separators, so the list index and the look drift apart.
    // Index 3 is 32812, index 4 is a separator and uses up no number, index 5 is 32813, and index
    // 9 is 32816.
    int look = 32809;
    for (int i = 0; i < 10; ++i) {
        if (entries[i]->isSeparator()) {
            EXPECT_STREQ(expected[i], "-") << i;
            continue;
        }
        EXPECT_EQ(entries[i]->text().toStdString(), expected[i]);
        EXPECT_EQ(entries[i]->data().toInt(), look);
        EXPECT_EQ(ribbon.lookAction(look), entries[i]);
        EXPECT_TRUE(entries[i]->isCheckable());
        ASSERT_NE(entries[i]->actionGroup(), nullptr);
        EXPECT_TRUE(entries[i]->actionGroup()->isExclusive());
        // One exclusive group has to span all three visual blocks. With a group for each block, a
        // 2007 look and a 2010 look could be checked at the same time.
        EXPECT_EQ(entries[i]->actionGroup(), ribbon.lookAction(32809)->actionGroup());
        ++look;
    }
}

TEST(RibbonBar, RadioMarkOnTheCurrentLookOnly) {
    CBCGPRibbonBar1 ribbon;
    EXPECT_EQ(ribbon.currentLook(), 32809);
    // Each pair is the look asked for and the look that must be marked afterwards. 31000 is
    // outside 32809 to 32816, so the mark stays on 32816 from the row before; the rows therefore
    // depend on their order.
    const int cases[][2] = {{32814, 32814}, {32816, 32816}, {31000, 32816}, {32810, 32810}};
    for (const auto& [set, marked] : cases) {
        ribbon.setCurrentLook(set);
        EXPECT_EQ(ribbon.currentLook(), marked) << set;
        for (int look = 32809; look <= 32816; ++look) {
            EXPECT_EQ(ribbon.lookAction(look)->isChecked(), look == marked) << set << " " << look;
        }
    }
}

TEST(RibbonBar, ChoosingALookReportsItAndMovesTheMark) {
    CBCGPRibbonBar1 ribbon;
    QSignalSpy chosen(&ribbon, &CBCGPRibbonBar1::lookChosen);
    // Triggering the action takes the same path as a click in the menu, unlike setCurrentLook. The
    // number must go out with the signal and the mark must move without any further call.
    ribbon.lookAction(32811)->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().front().toInt(), 32811);
    EXPECT_EQ(ribbon.currentLook(), 32811);
}

TEST(RibbonBar, ApplicationButtonLabelAndTooltip) {
    CBCGPRibbonBar1 ribbon;
    QToolButton* button = ribbon.applicationButton();
    EXPECT_EQ(ribbon.applicationButtonLabel().toStdString(), "File");
    EXPECT_EQ(button->toolTip().toStdString(), "Corvane Kestrel Outlook PST Repair");
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->menu(), ribbon.applicationMenu());
    // An empty label has to change the button style as well as the text, leaving just the icon.
    // Setting a label again must bring the text back beside it.
    ribbon.setApplicationButtonLabel({});
    EXPECT_TRUE(ribbon.applicationButtonLabel().isEmpty());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    ribbon.setApplicationButtonLabel(QStringLiteral("File"));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST(RibbonBar, ShowingALookMarksItAndSetsTheButtonLabel) {
    CBCGPRibbonBar1 ribbon;
    // Each row is the look to show, the look marked afterwards and the button label. 32816 goes
    // with an empty label and 32813 with "File". The unknown 40000 changes neither, so it repeats
    // the result of the row before. The last row returns to 32816 to check that a label already
    // set is cleared again.
    const std::tuple<int, int, const char*> cases[] = {
        {32816, 32816, ""}, {32813, 32813, "File"}, {40000, 32813, "File"}, {32816, 32816, ""}};
    for (const auto& [look, marked, label] : cases) {
        ribbon.showLook(look);
        EXPECT_EQ(ribbon.currentLook(), marked) << look;
        EXPECT_EQ(ribbon.applicationButtonLabel().toStdString(), label) << look;
    }
}

// A window that would offer a menu of its own, to see that nothing on the bars opens one.
class MenuOfferingWindow : public QWidget {
  public:
    int menusAsked = 0;

  protected:
    // Accepting the event ends its way up through the parents, so each request that reaches the
    // window is counted once.
    void contextMenuEvent(QContextMenuEvent* event) override {
        ++menusAsked;
        event->accept();
    }
};

TEST(RibbonBar, NoContextMenuOnTheRibbonOrTheStatusBar) {
    MenuOfferingWindow window;
    // The window is the parent of both bars and deletes them, so the test must not.
    auto* ribbon = new CBCGPRibbonBar1(&window);
    ribbon->addCategory(QStringLiteral("File"));
    auto* status = new CBCGPRibbonStatusBar1(&window);
    EXPECT_EQ(ribbon->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(status->contextMenuPolicy(), Qt::NoContextMenu);
    // The tab bar is a child inside the ribbon, so its event has to pass through the ribbon before
    // it reaches the window. Three targets, each passing its event on once, give the count of 3
    // below.
    for (QWidget* target :
         {static_cast<QWidget*>(ribbon), static_cast<QWidget*>(ribbon->findChild<QTabBar*>()),
          static_cast<QWidget*>(status)}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, {5, 5},
                                target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    // The bars leave the decision to their window, which here asks for its own menu; the main
    // window answers that with none.
    EXPECT_EQ(window.menusAsked, 3);
}

}  // namespace
}  // namespace velmarq::app
