#include "app/shell/frame_bars.h"

#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>
#include <utility>
#include <vector>

#include "app/shell/ribbon_bar.h"
#include "app/shell/ribbon_layout.h"
#include "app/shell/ribbon_status_bar.h"

namespace velmarq::app {
namespace {

// The ribbon laid out from the window's one table of commands once they are all there.
// Each adapter is a child of its bar, so it goes with the bar the frame owns.
class CFrameRibbon final : public QObject, public IFrameRibbon {
  public:
    explicit CFrameRibbon(QWidget* parent) : m_ribbon(new CBCGPRibbonBar1(parent)) {
        setParent(m_ribbon);
    }
    QWidget* Widget() override { return m_ribbon; }
    void AddCommand(int, QAction* action) override {
        m_actions.insert(action->data().toInt(), action);
    }
    void SetLookMenu(QMenu* menu) override {
        const RibbonLayoutResult layout = BuildRibbonLayout(*m_ribbon, m_actions);
        m_categories = {{kFileCategory, layout.homeCategory},
                        {kViewCategory, layout.viewCategory},
                        {kCalendarCategory, layout.calendarCategory}};
        // The ribbon's own look menu stands for the frame's: a choice there runs the frame's
        // look command, which marks both.
        QObject::connect(m_ribbon, &CBCGPRibbonBar1::lookChosen, m_ribbon, [menu](int look) {
            for (QAction* action : menu->actions())
                if (action->data().toInt() == look && !action->isChecked())
                    action->trigger();
        });
    }
    void SetActiveCategory(int category) override {
        for (const auto& [id, index] : m_categories)
            if (id == category && index >= 0)
                m_ribbon->setActiveCategory(index);
    }
    int ActiveCategory() const override {
        for (const auto& [id, index] : m_categories)
            if (index == m_ribbon->activeCategory())
                return id;
        return 0;
    }
    void ShowLook(int look) override { m_ribbon->showLook(look); }

  private:
    CBCGPRibbonBar1* m_ribbon;
    QHash<int, QAction*> m_actions;
    std::vector<std::pair<int, int>> m_categories;  // category name number, ribbon index
};

class CFrameStatusBar final : public QObject, public IFrameStatusBar {
  public:
    CFrameStatusBar(QWidget* parent, QAction* stop, QAction* save)
        : m_bar(new CBCGPRibbonStatusBar1(parent)) {
        setParent(m_bar);
        m_bar->BindCommands(stop, save);
    }
    QStatusBar* Bar() override { return m_bar; }
    void ShowProgressPanes(bool show) override { m_bar->ShowProgressPanes(show); }
    void SetFolderText(const QString& text) override { m_bar->SetFolderText(text); }
    void SetProgress(int position) override { m_bar->SetProgress(position); }
    void ShowSavePane(bool show) override { m_bar->savePane()->setVisible(show); }

  private:
    CBCGPRibbonStatusBar1* m_bar;
};

}  // namespace

IFrameRibbon* MakeFrameRibbon(QMainWindow* frame) {
    return new CFrameRibbon(frame);
}

IFrameStatusBar* MakeFrameStatusBar(QMainWindow* frame, QAction* stop, QAction* save) {
    return new CFrameStatusBar(frame, stop, save);
}

}  // namespace velmarq::app
