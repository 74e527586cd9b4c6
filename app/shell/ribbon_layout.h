// The ribbon's whole layout: which command goes into which category and panel, with which label,
// tooltip and image. The window passes its actions by command number; the layout gives each action
// its label, tooltip and icon and places it.
#pragma once

#include <QHash>
#include <QVector>

class QAction;

namespace velmarq::app {

class CBCGPRibbonBar1;

// The calendar's "GoTo" button has no command of its own; it is named by its label's number. Its
// action carries the menu the button opens.
inline constexpr int kGoToButton = 252;

struct RibbonLayoutResult {
    int homeCategory = -1;      // "File", made active by the view switch
    int viewCategory = -1;      // "View"
    int calendarCategory = -1;  // "Calendar"
    // The commands of the layout whose action was not given; they get no button.
    QVector<int> missingCommands;
};

// Fills an empty ribbon: the application menu, the categories "File", "View", "Tools",
// "Calendar" and "Help" with their panels and large buttons. "File" is left active.
RibbonLayoutResult BuildRibbonLayout(CBCGPRibbonBar1& ribbon,
                                     const QHash<int, QAction*>& actionsById);

// The command numbers of the application menu and of each category's buttons, in their order
// (for the window's own checks and for tests).
QVector<int> ApplicationMenuCommands();
QVector<int> CategoryCommands(int categoryNameId);

}  // namespace velmarq::app
