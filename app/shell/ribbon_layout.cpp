/*
 * Turns one table of commands into the ribbon's application menu, tabs, panels and buttons.
 * BuildRibbonLayout walks the menu list first and then the categories, looks up the caller's
 * action for each command, dresses it from its table row and places it. The order of kCategories
 * sets the tabs and the order of rows in kButtons sets the buttons. Commands without an action are
 * collected in the result instead of stopping the build.
 */
#include "app/shell/ribbon_layout.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

#include <array>

#include "app/common/res_text.h"
#include "app/shell/ribbon_bar.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::app {
namespace {

// Category and panel names.
constexpr int kFileText = 59393;
constexpr int kViewText = 189;
constexpr int kToolsText = 348;
constexpr int kCalendarText = 359;
constexpr int kModeText = 361;
constexpr int kHelpText = 383;

// Where a command's button goes and how it shows. A label number of 0 takes the label part of the
// command's own string; a small strip of 0 means the command has only its large image.
struct RibbonCommand {
    // Text number of the category's name, matched against kCategories; 0 matches none of them, so
    // such a row gets no ribbon button.
    int category;
    // Text number of the panel's name. A category gets a single panel, named by its first row that
    // has an action.
    int panel;
    int command;
    int label;
    int largeStrip;
    // Position in the strip; a negative value means largeStrip names a whole image.
    int largeIndex;
    int smallStrip;
    int smallIndex;
};

namespace ci = res::command_image;
namespace cal = res::calendar_image;
constexpr int kLarge = res::kCommandImagesLarge;
constexpr int kSmall = res::kCommandImagesSmall;
constexpr int kCalLarge = res::kCalendarImagesLarge;
constexpr int kCalSmall = res::kCalendarImagesSmall;

// The size must match the rows: a larger number would leave zero-filled rows at the end, and a
// smaller one does not compile. Each command stands in one row, so FindCommand has one answer.
constexpr std::array<RibbonCommand, 18> kButtons{{
    {kFileText, kFileText, 32784, 118, kLarge, ci::kSelectMailbox, kSmall, ci::kSelectMailbox},
    // Advance Scan sits beside the command that opens a mailbox, where the recovery summary sends
    // the user; its image is a single one of its own.
    {kFileText, kFileText, 32794, 0, res::kAdvanceScanImage, -1, 0, 0},
    {kFileText, kFileText, 32793, 140, kLarge, ci::kSave, kSmall, ci::kSave},
    {kFileText, kFileText, 106, 352, kLarge, ci::kFindMessage, kSmall, ci::kFindMessage},
    {kViewText, kViewText, 32778, 341, kLarge, ci::kSwitchReadingPane, kSmall,
     ci::kSwitchReadingPane},
    {kViewText, kViewText, 32786, 343, kLarge, ci::kLogReport, kSmall, ci::kLogReport},
    {kToolsText, kToolsText, 32775, 355, kLarge, ci::kUpdateWizard, kSmall, ci::kUpdateWizard},
    {kCalendarText, kModeText, 2001, 363, kCalLarge, cal::kDayLarge, kCalSmall, cal::kDaySmall},
    {kCalendarText, kModeText, 2002, 366, kCalLarge, cal::kWorkWeekLarge, kCalSmall,
     cal::kWorkWeekSmall},
    {kCalendarText, kModeText, 2003, 368, kCalLarge, cal::kWeekLarge, kCalSmall, cal::kWeekSmall},
    {kCalendarText, kModeText, 2004, 371, kCalLarge, cal::kMonthLarge, kCalSmall, cal::kMonthSmall},
    {kCalendarText, kModeText, kGoToButton, 252, kCalLarge, cal::kGoToLarge, kCalSmall,
     cal::kGoToSmall},
    {kHelpText, kHelpText, 32789, 386, kLarge, ci::kHelpTopics, kSmall, ci::kHelpTopics},
    {kHelpText, kHelpText, 32791, 392, kLarge, ci::kSupport, kSmall, ci::kSupport},
    {kHelpText, kHelpText, 32792, 395, kLarge, ci::kKnowledgebase, kSmall, ci::kKnowledgebase},
    {kHelpText, kHelpText, 32781, 398, kLarge, ci::kEnquiry, kSmall, ci::kEnquiry},
    {kHelpText, kHelpText, 57664, 401, kLarge, ci::kAbout, kSmall, ci::kAbout},
    // The application menu's entries (category 0).
    {0, 0, 32785, 182, kLarge, ci::kExit, kSmall, ci::kExit},
}};

constexpr std::array<int, 5> kCategories{kFileText, kViewText, kToolsText, kCalendarText,
                                         kHelpText};
// The first two commands also have buttons under "File"; menu and button then share one QAction,
// and with it the enabled state.
constexpr std::array<int, 3> kApplicationMenu{32784, 32793, 32785};

const RibbonCommand* FindCommand(int command) {
    for (const RibbonCommand& entry : kButtons) {
        if (entry.command == command) {
            return &entry;
        }
    }
    return nullptr;
}

// Both sizes go into one icon, from which Qt picks by the size asked for. Without a small image
// the large one is scaled down for small uses.
QIcon CommandIcon(const RibbonCommand& entry) {
    QIcon icon;
    icon.addPixmap(entry.largeIndex < 0 ? res::Image(entry.largeStrip)
                                        : res::StripImage(entry.largeStrip, entry.largeIndex));
    if (entry.smallStrip != 0) {
        icon.addPixmap(res::StripImage(entry.smallStrip, entry.smallIndex));
    }
    return icon;
}

// Writes to the caller's action itself, so each widget showing it changes as well. Command 32784
// takes text 118, while 32794 has label 0 and takes CommandLabel.
void DressAction(QAction& action, const RibbonCommand& entry) {
    action.setText(entry.label != 0 ? ResText(entry.label) : CommandLabel(entry.command));
    action.setToolTip(CommandTooltip(entry.command));
    action.setIcon(CommandIcon(entry));
}

}  // namespace

QVector<int> ApplicationMenuCommands() {
    return {kApplicationMenu.begin(), kApplicationMenu.end()};
}

QVector<int> CategoryCommands(int categoryNameId) {
    QVector<int> commands;
    for (const RibbonCommand& entry : kButtons) {
        // Skips a zero-filled row, which would otherwise turn up as command 0 when asked for
        // category 0.
        if (entry.command != 0 && entry.category == categoryNameId) {
            commands.push_back(entry.command);
        }
    }
    return commands;
}

// An action that opens a menu must carry it before this call, because the large button looks for
// it only when it is made.
RibbonLayoutResult BuildRibbonLayout(CBCGPRibbonBar1& ribbon,
                                     const QHash<int, QAction*>& actionsById) {
    RibbonLayoutResult result;
    for (const int command : kApplicationMenu) {
        QAction* action = actionsById.value(command);
        const RibbonCommand* entry = FindCommand(command);
        if (!action || !entry) {
            result.missingCommands.push_back(command);
            continue;
        }
        DressAction(*action, *entry);
        ribbon.applicationMenu()->addAction(action);
    }
    for (const int categoryName : kCategories) {
        const int category = ribbon.addCategory(ResText(categoryName));
        RibbonPanel* panel = nullptr;
        for (const RibbonCommand& entry : kButtons) {
            if (entry.category != categoryName) {
                continue;
            }
            QAction* action = actionsById.value(entry.command);
            if (!action) {
                // A command of both the menu and a category, such as 32784, may have been noted in
                // the first loop already; it is listed once.
                if (!result.missingCommands.contains(entry.command)) {
                    result.missingCommands.push_back(entry.command);
                }
                continue;
            }
            // Made at the first button, so a category without any action keeps its tab but shows
            // no empty panel.
            if (!panel) {
                panel = ribbon.addPanel(category, ResText(entry.panel));
            }
            DressAction(*action, entry);
            ribbon.addLargeButton(panel, action);
        }
        // The index comes from addCategory and not from the text number: on an empty ribbon "File"
        // is 0, "View" 1 and "Calendar" 3.
        if (categoryName == kFileText) {
            result.homeCategory = category;
        } else if (categoryName == kViewText) {
            result.viewCategory = category;
        } else if (categoryName == kCalendarText) {
            result.calendarCategory = category;
        }
    }
    ribbon.setActiveCategory(result.homeCategory);
    return result;
}

}  // namespace velmarq::app
