#include "app/shell/ribbon_status_bar.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

#include "app/common/res_text.h"
#include "app/shell/application_look.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::app {
namespace {

constexpr int kStopText = 237;
constexpr int kSaveText = 140;
constexpr int kStopCommand = 32773;
constexpr int kSaveCommand = 32793;
// The widest folder text the pane is sized for.
constexpr int kWidestFolderText = 20003;
constexpr int kProgressWidth = 450;
constexpr int kProgressHeight = 30;

QToolButton* MakePaneButton(QWidget* parent, int textId, int commandId, int imageId) {
    auto* button = new QToolButton(parent);
    button->setText(ResText(textId));
    button->setToolTip(CommandTooltip(commandId));
    button->setIcon(QIcon(res::Image(imageId)));
    button->setIconSize({16, 16});
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

void Bind(QToolButton* button, QAction* action) {
    if (!action) {
        return;
    }
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
}

}  // namespace

CBCGPRibbonStatusBar1::CBCGPRibbonStatusBar1(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QLatin1String(kStatusBarObjectName));
    // No menu of the status bar's own; the window it sits in decides about its own menu.
    setContextMenuPolicy(Qt::NoContextMenu);

    m_folderPane = new QLabel(this);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->setFixedSize(kProgressWidth, kProgressHeight);
    m_progressBar->setTextVisible(false);
    m_stopPane = MakePaneButton(this, kStopText, kStopCommand, res::kStatusStopImage);
    m_savePane = MakePaneButton(this, kSaveText, kSaveCommand, res::kStatusSaveImage);

    addWidget(m_folderPane);
    addWidget(m_progressBar);
    addWidget(m_stopPane);
    addPermanentWidget(m_savePane);
    FitFolderPane();
    ShowProgressPanes(false);
}

void CBCGPRibbonStatusBar1::BindCommands(QAction* stop, QAction* save) {
    Bind(m_stopPane, stop);
    Bind(m_savePane, save);
}

void CBCGPRibbonStatusBar1::ShowProgressPanes(bool show) {
    m_progressBar->setValue(m_progressBar->minimum());
    m_progressShown = show;
    m_folderPane->setVisible(show);
    m_progressBar->setVisible(show);
    m_stopPane->setVisible(show);
}

bool CBCGPRibbonStatusBar1::ProgressPanesShown() const {
    return m_progressShown;
}

void CBCGPRibbonStatusBar1::SetFolderText(const QString& text) {
    // The load names the folder with every item: only a change is worth drawing.
    if (text == m_folderText)
        return;
    m_folderText = text;
    ShowFolderText();
}

void CBCGPRibbonStatusBar1::ShowFolderText() {
    // The pane keeps its width whatever the folder's name, so that a new name never lays the
    // window out again; a longer one is cut, and shown whole as the pane's tooltip.
    const QMargins margins = m_folderPane->contentsMargins();
    const int room = m_folderPane->width() - margins.left() - margins.right() - 4;
    m_folderPane->setText(
        m_folderPane->fontMetrics().elidedText(m_folderText, Qt::ElideRight, std::max(room, 0)));
    m_folderPane->setToolTip(m_folderPane->text() == m_folderText ? QString() : m_folderText);
}

QString CBCGPRibbonStatusBar1::FolderText() const {
    return m_folderText;
}

void CBCGPRibbonStatusBar1::SetProgress(int value) {
    m_progressBar->setValue(std::clamp(value, m_progressBar->minimum(), m_progressBar->maximum()));
}

int CBCGPRibbonStatusBar1::Progress() const {
    return m_progressBar->value();
}

void CBCGPRibbonStatusBar1::changeEvent(QEvent* event) {
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FitFolderPane();
    }
}

void CBCGPRibbonStatusBar1::FitFolderPane() {
    // Wide enough for the longest folder text the repair shows, in the font in use.
    const int margins =
        m_folderPane->contentsMargins().left() + m_folderPane->contentsMargins().right();
    m_folderPane->setFixedWidth(
        m_folderPane->fontMetrics().horizontalAdvance(ResText(kWidestFolderText)) + margins + 8);
    ShowFolderText();
}

}  // namespace velmarq::app
