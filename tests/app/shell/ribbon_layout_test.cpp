// The ribbon's layout: every command in its category and panel, with its label, tooltip and image.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/ribbon_bar.h"
#include "app/shell/ribbon_layout.h"
#include "tests/app/shell/ribbon_actions.h"

namespace velmarq::app {
namespace {

struct ButtonCase {
    const char* category;
    const char* panel;
    int command;
    const char* label;
    const char* tooltip;  // empty: the label itself
};

// The rows of one category must stand in the order of its buttons, because the test below finds
// each button by counting rows. Exit, 32785, has no row here since it appears in the application
// menu and not on a panel.
const ButtonCase kButtons[] = {
    {"File", "File", 32784, "Select Outlook Mailbox", "Open Outlook File to Repair"},
    {"File", "File", 32794, "Advance Scan", "Advance Scan"},
    {"File", "File", 32793, "Save Repaired File", "Save Repaired File"},
    {"File", "File", 106, "Find Message", "Find Message"},
    {"View", "View", 32778, "Switch Reading Pane", "Switch Reading Pane"},
    {"View", "View", 32786, "Log Report", "View Log Report"},
    {"Tools", "Tools", 32775, "Update Wizard", "Update Wizard"},
    {"Calendar", "Mode", 2001, "Day", ""},
    {"Calendar", "Mode", 2002, "Work Week", ""},
    {"Calendar", "Mode", 2003, "Week", ""},
    {"Calendar", "Mode", 2004, "Month", ""},
    {"Calendar", "Mode", 252, "GoTo", ""},
    {"Help", "Help", 32789, "Help Topics", "View Help Topics"},
    {"Help", "Help", 32791, "Support", "View Support Section"},
    {"Help", "Help", 32792, "Knowledgebase", "View Knowledgebase Section"},
    {"Help", "Help", 32781, "Enquiry", "Submit a Ticket"},
    {"Help", "Help", 57664, "About", "About Corvane Kestrel Outlook PST Repair"},
};

class RibbonLayoutTest : public ::testing::Test {
  protected:
    // The actions are declared before the ribbon and so outlive it: members are destroyed in
    // reverse order, and the ribbon's buttons refer to these actions. Each test gets a fresh pair,
    // so texts or states changed in one do not reach the next.
    test::RibbonActions actions;
    CBCGPRibbonBar1 ribbon;
};

TEST_F(RibbonLayoutTest, CategoriesInTabOrderWithFileActive) {
    const RibbonLayoutResult result = BuildRibbonLayout(ribbon, actions.byId());
    ASSERT_EQ(ribbon.categoryCount(), 5);
    const char* names[] = {"File", "View", "Tools", "Calendar", "Help"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ribbon.categoryName(i).toStdString(), names[i]);
    }
    // The result hands out category indexes, so callers need not search by name. They must match
    // the tab order checked above: File is 0, View is 1 and Calendar is 3.
    EXPECT_EQ(result.homeCategory, 0);
    EXPECT_EQ(result.viewCategory, 1);
    EXPECT_EQ(result.calendarCategory, 3);
    EXPECT_EQ(ribbon.activeCategory(), 0);
    EXPECT_TRUE(result.missingCommands.isEmpty());
}

TEST_F(RibbonLayoutTest, EveryCommandInItsPanelWithLabelTooltipAndIcon) {
    BuildRibbonLayout(ribbon, actions.byId());
    // The buttons of each category, in order, as the table lists them.
    std::map<int, std::vector<RibbonLargeButton*>> buttonsOf;
    for (int category = 0; category < ribbon.categoryCount(); ++category) {
        const auto panels = ribbon.panels(category);
        ASSERT_EQ(panels.size(), 1) << ribbon.categoryName(category).toStdString();
        for (RibbonLargeButton* button : panels.front()->buttons()) {
            buttonsOf[category].push_back(button);
        }
    }
    // Counts the rows already matched in each category. The row for 2003 is the third one for
    // Calendar, so it takes place 2 and is compared with the third button there. A missing button
    // shows up as a place past the end, an extra one as a count that is too small after the loop.
    std::map<int, size_t> next;
    for (const ButtonCase& c : kButtons) {
        SCOPED_TRACE(c.command);
        const int category = ribbon.findCategory(QString::fromUtf8(c.category));
        ASSERT_GE(category, 0);
        EXPECT_EQ(ribbon.panels(category).front()->name().toStdString(), c.panel);
        const size_t place = next[category]++;
        ASSERT_LT(place, buttonsOf[category].size());
        RibbonLargeButton* button = buttonsOf[category][place];
        QAction* action = actions[c.command];
        EXPECT_EQ(button->defaultAction(), action);
        EXPECT_EQ(action->text().toStdString(), c.label);
        // The button shows its label wrapped over two lines, so the line break is turned back into
        // a space before comparing. A label without a space ends in a line break, as
        // "Knowledgebase" does, and trimming removes what is left of it.
        EXPECT_EQ(
            button->text().replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed().toStdString(),
            c.label);
        const std::string tooltip = *c.tooltip ? c.tooltip : c.label;
        EXPECT_EQ(action->toolTip().toStdString(), tooltip);
        EXPECT_FALSE(action->icon().isNull());
        // An icon object can be non-null and still have no picture to give, for instance when its
        // image file cannot be loaded. Asking for a pixmap of the size used catches that.
        EXPECT_FALSE(action->icon().pixmap(32, 32).isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    // This catches buttons the table does not know about, which the loop over the table would
    // never visit.
    for (const auto& [category, buttons] : buttonsOf) {
        EXPECT_EQ(next[category], buttons.size()) << "extra buttons in " << category;
    }
}

TEST_F(RibbonLayoutTest, NoTwoCommandsShareAnImage) {
    BuildRibbonLayout(ribbon, actions.byId());
    std::vector<std::pair<int, QImage>> images;
    for (const int id : test::RibbonCommandIds()) {
        // The drawn pixels are compared rather than the icons, because two icons made separately
        // are different objects even when they show the same picture. The id is kept beside each
        // image so that a failure names both commands.
        images.emplace_back(id, actions[id]->icon().pixmap(32, 32).toImage());
    }
    for (size_t i = 0; i < images.size(); ++i) {
        for (size_t j = i + 1; j < images.size(); ++j) {
            EXPECT_NE(images[i].second, images[j].second)
                << images[i].first << " and " << images[j].first << " look the same";
        }
    }
}

TEST_F(RibbonLayoutTest, ApplicationMenuHoldsOpenSaveAndExit) {
    BuildRibbonLayout(ribbon, actions.byId());
    const auto entries = ribbon.applicationMenu()->actions();
    ASSERT_EQ(entries.size(), 3);
    // The menu must hold the very same action objects as the File panel, not copies. Enabling,
    // disabling or triggering one of them then works alike in both places.
    EXPECT_EQ(entries[0], actions[32784]);
    EXPECT_EQ(entries[1], actions[32793]);
    EXPECT_EQ(entries[2], actions[32785]);
    EXPECT_EQ(actions[32785]->text().toStdString(), "Exit");
    EXPECT_FALSE(actions[32785]->icon().pixmap(16, 16).isNull());
    EXPECT_EQ(ribbon.applicationMenu()->title().toStdString(), "Main Menu");
}

TEST_F(RibbonLayoutTest, MissingActionLeavesOnlyItsButtonOut) {
    const RibbonLayoutResult result = BuildRibbonLayout(ribbon, actions.without(106));
    // A command without an action is reported and skipped, and the rest of the panel closes up.
    // File normally has four buttons, 32784, 32794, 32793 and 106; without 106 three remain and
    // 32793 is the last.
    EXPECT_EQ(result.missingCommands, QVector<int>{106});
    const auto file = ribbon.panels(result.homeCategory).front()->buttons();
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(file.back()->defaultAction(), actions[32793]);
}

TEST_F(RibbonLayoutTest, ButtonsFollowTheirActions) {
    BuildRibbonLayout(ribbon, actions.byId());
    // Index 2 is the third button of the File panel, after 32784 and 32794, and carries 32793.
    RibbonLargeButton* save = ribbon.panels(0).front()->buttons()[2];
    actions[32793]->setEnabled(false);
    EXPECT_FALSE(save->isEnabled());
    actions[32793]->setEnabled(true);
    EXPECT_TRUE(save->isEnabled());
    // A changed action text must be wrapped again, not just copied. The 20 characters have spaces
    // at 4 and 15; the middle is 10, so 15 is nearer and "Safe" goes to the second line.
    actions[32793]->setText(QStringLiteral("Keep Everything Safe"));
    EXPECT_EQ(save->text().toStdString(), "Keep Everything\nSafe");
    // A click on the button has to go through the action, since that is where the command is
    // connected.
    QSignalSpy triggered(actions[32793], &QAction::triggered);
    save->click();
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(RibbonLayoutTest, GoToButtonOpensItsMenu) {
    const RibbonLayoutResult result = BuildRibbonLayout(ribbon, actions.byId());
    RibbonLargeButton* goTo = ribbon.panels(result.calendarCategory).front()->buttons().back();
    EXPECT_EQ(goTo->defaultAction(), actions[252]);
    // With this popup mode a click opens the menu at once and does not trigger the button's own
    // action, so the action needs a menu for the button to do anything.
    EXPECT_EQ(goTo->popupMode(), QToolButton::InstantPopup);
    EXPECT_NE(actions[252]->menu(), nullptr);
}

TEST(RibbonLabel, LongLabelsBreakAtTheSpaceNearestTheMiddle) {
    // "Select Outlook Mailbox" has 22 characters and spaces at 6 and 14, and 14 is nearer the
    // middle at 11. "Switch Reading Pane" has 19 and the same two spaces, but there 6 is nearer. A
    // single word gets an empty second line, while an empty label stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Select Outlook Mailbox", "Select Outlook\nMailbox"},
        {"Switch Reading Pane", "Switch\nReading Pane"},
        {"Help Topics", "Help\nTopics"},
        {"Knowledgebase", "Knowledgebase\n"},
        {"", ""},
    };
    for (const auto& [label, shown] : cases) {
        EXPECT_EQ(WrapRibbonLabel(QString::fromUtf8(label)).toStdString(), shown);
    }
}

}  // namespace
}  // namespace velmarq::app
