// ui/navigation/ holds the navigation pane, the folder bars, the folder tree, the two-pane
// splitter.
//
// The navigation pane: six pages (Mail with the folder tree, Calendar, Contacts, Tasks, Notes,
// Journal) over a column of page buttons. A button asks the frame before it turns the page and
// tells it afterwards; the frame's own page changes turn the page silently.
#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

#include <array>

#include "app/windows/window_registry.h"

namespace velmarq::app {
class IViewFrame;
}

namespace velmarq::ui {

class CCalendarBarDlg;
class CFolderBar;

// The pane's page window: one page shown at a time, switched at once.
class COutlookWnd final : public QStackedWidget {
    Q_OBJECT
  public:
    explicit COutlookWnd(QWidget* parent = nullptr);
};

class COutlookBar final : public QWidget, public app::INavigationPane {
    Q_OBJECT
  public:
    static constexpr int kPageCount = 6;

    explicit COutlookBar(app::IViewFrame& frame, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void ResetNavigationPane() override;
    void ActivateTab(int index) override;
    void SetTabMode(int mode) override { m_nTabMode = mode; }
    void SetVisiblePageButtons(int count) override;
    void UpdatePageCaptions() override;
    bool SetFolderTree(QWidget* tree) override;
    bool HasFolderTree() const override { return m_tree != nullptr; }
    void ShowFolderTree(bool show) override;
    void ListFolders(int view) override;
    void ClearMarkedDates() override;
    void MarkCalendarDays(const app::itemsintreeview& folder) override;
    void ApplyPlannerOptions(const app::PlannerOptions& options) override;
    void ShowCalendarDay(QDate day) override;

    COutlookWnd& pageWindow() { return *m_pages; }
    int ActivePage() const { return m_pages->currentIndex(); }
    QAbstractButton* pageButton(int index) const;
    QString PageCaption(int index) const;
    int tabMode() const { return m_nTabMode; }
    // Whether the folder tree is in the pane and not hidden.
    bool IsFolderTreeShown() const { return m_tree && !m_tree->isHidden(); }
    CCalendarBarDlg& calendarPage() { return *m_calendarPage; }
    // The folder bar of that view (2 calendar to 6 journal), or null.
    CFolderBar* folderBar(int view) const;

  private:
    // A press on a page button: the frame may refuse the change.
    void OnPageButton(int index);
    void ShowPage(int index);
    void SetPageCaption(int index, const QString& caption);

    app::IViewFrame& m_frame;
    QLabel* m_title;
    COutlookWnd* m_pages;
    QButtonGroup m_buttons;
    CCalendarBarDlg* m_calendarPage;
    // The folder bars of pages 1 to 5: the calendar list, contacts, tasks, notes, journal.
    std::array<CFolderBar*, kPageCount - 1> m_bars{};
    QWidget* m_tree = nullptr;
    int m_nTabMode = 0;
};

}  // namespace velmarq::ui
