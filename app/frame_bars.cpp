/*
 * Puts a plain Qt tool bar and status bar behind the frame's ribbon and status bar interfaces. The
 * two Make functions are the way in: each creates a widget with the frame as its parent, so Qt
 * deletes it along with the frame and the returned pointer is not an owning one. Placing the bars
 * in the window is left to the caller.
 */
#include "app/frame_bars.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "res/strings.h"

namespace velmarq::app {
namespace {

QString Text(int id) {
    return QString::fromUtf8(res::StringText(id));
}

// The commands in one row, grouped by category; the active category is only remembered.
class CPlainRibbon final : public QToolBar, public IFrameRibbon {
  public:
    explicit CPlainRibbon(QWidget* parent) : QToolBar(parent) {
        setMovable(false);
        setFloatable(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    QWidget* Widget() override { return this; }
    void AddCommand(int category, QAction* action) override {
        // Compares with the previous command only, so the commands of a category must be added in
        // a row: categories 1, 1, 2, 1 make three groups. The check for existing actions avoids a
        // separator at the very start.
        if (category != m_lastCategory && !actions().isEmpty())
            addSeparator();
        m_lastCategory = category;
        addAction(action);
    }
    void SetLookMenu(QMenu* menu) override {
        addSeparator();
        auto* style = new QToolButton(this);
        style->setText(Text(111));
        style->setToolTip(Text(115));
        style->setMenu(menu);
        style->setPopupMode(QToolButton::InstantPopup);
        addWidget(style);
    }
    void SetActiveCategory(int category) override { m_active = category; }
    int ActiveCategory() const override { return m_active; }
    // Does nothing, as this bar has no application button to label.
    void SetApplicationButtonLabel(const QString&) override {}

  private:
    int m_active = kFileCategory;
    int m_lastCategory = 0;
};

class CPlainStatusBar final : public QStatusBar, public IFrameStatusBar {
  public:
    CPlainStatusBar(QWidget* parent, QAction* stop, QAction* save) : QStatusBar(parent) {
        setContextMenuPolicy(Qt::NoContextMenu);
        m_folder = new QLabel(this);
        // Reserves the width of string 20003 plus 8 pixels, so that shorter folder texts do not
        // shift the progress bar beside them.
        m_folder->setMinimumWidth(m_folder->fontMetrics().horizontalAdvance(Text(20003)) + 8);
        m_progress = new QProgressBar(this);
        m_progress->setRange(0, 100);
        m_progress->setFixedSize(450, 30);
        m_stop = new QToolButton(this);
        m_stop->setDefaultAction(stop);
        m_stop->setToolButtonStyle(Qt::ToolButtonTextOnly);
        auto* saveButton = new QToolButton(this);
        saveButton->setDefaultAction(save);
        saveButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        addWidget(m_folder);
        addWidget(m_progress);
        addWidget(m_stop);
        // A permanent widget stays visible while the status bar shows a temporary message, which
        // can cover those added with addWidget. ShowProgressPanes leaves this button alone as
        // well.
        addPermanentWidget(saveButton);
    }
    QStatusBar* Bar() override { return this; }
    void ShowProgressPanes(bool show) override {
        m_folder->setVisible(show);
        m_progress->setVisible(show);
        m_stop->setVisible(show);
    }

  private:
    QLabel* m_folder = nullptr;
    QProgressBar* m_progress = nullptr;
    QToolButton* m_stop = nullptr;
};

}  // namespace

IFrameRibbon* MakeFrameRibbon(QMainWindow* frame) {
    return new CPlainRibbon(frame);
}

IFrameStatusBar* MakeFrameStatusBar(QMainWindow* frame, QAction* stop, QAction* save) {
    return new CPlainStatusBar(frame, stop, save);
}

}  // namespace velmarq::app
