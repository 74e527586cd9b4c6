// The frame's command bar and status bar as the frame uses them: the ribbon with its categories,
// panels and large buttons, and the status bar with the folder text, the progress bar and the
// Stop and Save buttons. MakeFrameRibbon and MakeFrameStatusBar are the one place that picks them.
#pragma once

class QAction;
class QMainWindow;
class QMenu;
class QStatusBar;
class QString;
class QWidget;

namespace velmarq::app {

// The command categories, by the ids of their names.
inline constexpr int kFileCategory = 59393;
inline constexpr int kViewCategory = 189;
inline constexpr int kToolsCategory = 348;
inline constexpr int kCalendarCategory = 359;
inline constexpr int kHelpCategory = 383;

class IFrameRibbon {
  public:
    virtual ~IFrameRibbon() = default;
    // The bar, set as the frame's menu widget; the frame owns it from then on.
    virtual QWidget* Widget() = 0;
    // Adds the command to the category, in order. The action's data is its command number.
    virtual void AddCommand(int category, QAction* action) = 0;
    // The menu of the looks, at the right of the bar; the commands are all added before it.
    virtual void SetLookMenu(QMenu* menu) = 0;
    virtual void SetActiveCategory(int category) = 0;
    virtual int ActiveCategory() const = 0;
    // The look's mark in the look menu and its label of the application button.
    virtual void ShowLook(int look) = 0;
};

class IFrameStatusBar {
  public:
    virtual ~IFrameStatusBar() = default;
    // The bar, set as the frame's status bar; the frame owns it from then on.
    virtual QStatusBar* Bar() = 0;
    // The folder text, the progress bar and the Stop button, shown while a job runs.
    virtual void ShowProgressPanes(bool show) = 0;
    virtual void SetFolderText(const QString& text) = 0;
    // The progress bar's position, 0 to 100.
    virtual void SetProgress(int position) = 0;
    virtual void ShowSavePane(bool show) = 0;
};

// The frame's bars; stop and save are the commands of the status bar's buttons.
IFrameRibbon* MakeFrameRibbon(QMainWindow* frame);
IFrameStatusBar* MakeFrameStatusBar(QMainWindow* frame, QAction* stop, QAction* save);

}  // namespace velmarq::app
