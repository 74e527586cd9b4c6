/*
 * Builds the ribbon's widgets and keeps tabs, pages and panels in step. A category's index is its
 * place in m_tabs, m_pages and m_panels alike, so addCategory must extend all three together. A
 * tab change switches the page first and then emits activeCategoryChanged. A look picked in the
 * style menu is announced through lookChosen, while the application button's label changes in
 * showLook. Large buttons follow their QAction through actionEvent, which wraps the label again
 * after a change.
 */
#include "app/shell/ribbon_bar.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "app/common/app_identity.h"
#include "app/common/res_text.h"
#include "app/shell/application_look.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::app {
namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kLargeButtonMinWidth = 52;
constexpr int kApplicationMenuText = 139;
constexpr int kStyleText = 111;
constexpr int kStyleTooltip = 115;
constexpr int kStyleDescription = 116;

}  // namespace

// Measures each space's distance from half the length and keeps the nearest; on a tie the earlier
// one stays, because the comparison is strict. "Go To Date" has 10 characters, so the middle is 5:
// the space at 2 is 3 away, the one at 5 is 0 away, and the result is "Go To" over "Date".
QString WrapRibbonLabel(const QString& label) {
    const qsizetype middle = label.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - middle) < std::abs(best - middle))) {
            best = i;
        }
    }
    if (best < 0) {
        // An empty second line keeps a one-word label on the first line, level with the others.
        return label.isEmpty() ? label : label + QLatin1Char('\n');
    }
    QString wrapped = label;
    wrapped[best] = QLatin1Char('\n');
    return wrapped;
}

RibbonLargeButton::RibbonLargeButton(QAction* action, QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize({kLargeIcon, kLargeIcon});
    setAutoRaise(true);
    // Puts the action's own unwrapped text on the button, so ShowActionLabel has to come after it.
    setDefaultAction(action);
    // A command that is not offered has no button.
    if (!action->isVisible())
        hide();
    // The menu is looked for in this constructor alone, so it must be set on the action before the
    // button is made.
    if (QMenu* menu = action->menu()) {
        setPopupMode(QToolButton::InstantPopup);
        // The zero timer waits for the event loop, so the release runs after the handlers of
        // aboutToHide have returned; with the button as its context it is dropped if the button is
        // gone by then.
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, [this] { ReleaseAfterMenu(); }); });
    }
    ShowActionLabel();
}

QSize RibbonLargeButton::sizeHint() const {
    // Room for the icon and two lines of label, whatever this button's label needs.
    QSize hint = QToolButton::sizeHint();
    // With the 32-pixel icon and a line spacing of 15 this is 32 + 30 + 14 = 76; a taller hint
    // from the base class wins.
    const int twoLines = iconSize().height() + 2 * fontMetrics().lineSpacing() + 14;
    hint.setHeight(std::max(hint.height(), twoLines));
    hint.setWidth(std::max(hint.width(), kLargeButtonMinWidth));
    return hint;
}

// The base class puts the action's plain text back when the default action changes, so it must run
// first and the wrapping afterwards. Visibility is copied here too, so a command hidden or offered
// later takes its button with it.
void RibbonLargeButton::actionEvent(QActionEvent* event) {
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction()) {
        setVisible(defaultAction()->isVisible());
        ShowActionLabel();
    }
}

void RibbonLargeButton::ReleaseAfterMenu() {
    setDown(false);
    // The hover mark goes only when the pointer is outside; if it still rests on the button, the
    // highlight is right and stays.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        setAttribute(Qt::WA_UnderMouse, false);
    update();
}

void RibbonLargeButton::ShowActionLabel() {
    if (defaultAction()) {
        // iconText leaves out the mnemonic ampersand of the action's text, which would otherwise
        // count towards the middle.
        setText(WrapRibbonLabel(defaultAction()->iconText()));
    }
}

RibbonPanel::RibbonPanel(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ribbonPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 2);
    layout->setSpacing(1);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(2);
    // The row takes the spare height, which keeps the caption at the bottom edge.
    layout->addLayout(m_buttonRow, 1);
    m_caption = new QLabel(name, this);
    m_caption->setObjectName(QStringLiteral("ribbonPanelCaption"));
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(m_caption);
}

QString RibbonPanel::name() const {
    return m_caption->text();
}

RibbonLargeButton* RibbonPanel::addLargeButton(QAction* action) {
    // The panel owns the button as its parent; m_buttons holds plain pointers in the order of
    // adding.
    auto* button = new RibbonLargeButton(action, this);
    m_buttonRow->addWidget(button, 0, Qt::AlignTop);
    m_buttons.push_back(button);
    return button;
}

QVector<RibbonLargeButton*> RibbonPanel::buttons() const {
    return m_buttons;
}

CBCGPRibbonBar1::CBCGPRibbonBar1(QWidget* parent) : QWidget(parent) {
    setObjectName(QLatin1String(kRibbonObjectName));
    // Without this attribute a direct QWidget subclass does not paint a background set by a style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    // No menu of the ribbon's own; the window it sits in decides about its own menu.
    setContextMenuPolicy(Qt::NoContextMenu);

    m_applicationMenu = new QMenu(ResText(kApplicationMenuText), this);
    m_applicationButton = new QToolButton(this);
    m_applicationButton->setObjectName(QStringLiteral("applicationButton"));
    m_applicationButton->setIcon(QIcon(res::Image(res::kApplicationButtonImage)));
    m_applicationButton->setIconSize({kSmallIcon + 4, kSmallIcon + 4});
    m_applicationButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_applicationButton->setToolTip(QString::fromUtf8(kProgramTitle));
    m_applicationButton->setMenu(m_applicationMenu);
    m_applicationButton->setPopupMode(QToolButton::InstantPopup);
    setApplicationButtonLabel(ApplicationButtonLabelOfLook(kFirstLook));

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(false);

    m_styleButton = new QToolButton(this);
    m_styleButton->setObjectName(QStringLiteral("styleButton"));
    m_styleButton->setText(ResText(kStyleText));
    m_styleButton->setToolTip(
        ResText(kStyleTooltip) + QLatin1Char('\n') +
        ResText(kStyleDescription).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_styleButton->setAutoRaise(true);
    m_styleButton->setPopupMode(QToolButton::InstantPopup);
    // Needs m_styleButton, to which it attaches the finished menu.
    BuildStyleMenu();

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 4, 0);
    tabRow->setSpacing(0);
    tabRow->addWidget(m_applicationButton, 0, Qt::AlignBottom);
    tabRow->addWidget(m_tabs, 0, Qt::AlignBottom);
    tabRow->addStretch(1);
    tabRow->addWidget(m_styleButton, 0, Qt::AlignVCenter);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ribbonPages"));
    m_pages->setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tabRow);
    layout->addWidget(m_pages);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        emit activeCategoryChanged(index);
    });
}

void CBCGPRibbonBar1::BuildStyleMenu() {
    m_styleMenu = new QMenu(this);
    m_looks = new QActionGroup(this);
    m_looks->setExclusive(true);
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        // A separator goes between neighbouring looks of different generations; the first look is
        // excluded because it has no predecessor to compare with.
        if (look != kFirstLook && LookGeneration(look) != LookGeneration(look - 1)) {
            m_styleMenu->addSeparator();
        }
        QAction* action = m_styleMenu->addAction(ResText(look));
        action->setCheckable(true);
        action->setData(look);
        m_looks->addAction(action);
        // setChecked does not emit triggered, so setCurrentLook can move the mark without sounding
        // lookChosen. Picking the look that is already marked does emit it again.
        connect(action, &QAction::triggered, this, [this, look] { emit lookChosen(look); });
    }
    m_styleButton->setMenu(m_styleMenu);
    setCurrentLook(kFirstLook);
}

// The page and its panel list go in before the tab: adding the first tab makes it current at once,
// and the currentChanged handler must then already find page 0.
int CBCGPRibbonBar1::addCategory(const QString& name) {
    auto* page = new QWidget(m_pages);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    row->addStretch(1);
    m_pages->addWidget(page);
    m_panels.push_back({});
    return m_tabs->addTab(name);
}

int CBCGPRibbonBar1::categoryCount() const {
    return m_tabs->count();
}

QString CBCGPRibbonBar1::categoryName(int index) const {
    return m_tabs->tabText(index);
}

int CBCGPRibbonBar1::findCategory(const QString& name) const {
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabText(i) == name) {
            return i;
        }
    }
    return -1;
}

RibbonPanel* CBCGPRibbonBar1::addPanel(int category, const QString& name) {
    if (category < 0 || category >= m_pages->count()) {
        return nullptr;
    }
    QWidget* page = m_pages->widget(category);
    auto* panel = new RibbonPanel(name, page);
    // The cast holds because addCategory gives each page a QHBoxLayout. With two panels present
    // the row counts 3 items, so the new one goes in at index 2.
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    // Before the stretch that keeps the panels at the left.
    row->insertWidget(row->count() - 1, panel);
    m_panels[category].push_back(panel);
    return panel;
}

QVector<RibbonPanel*> CBCGPRibbonBar1::panels(int category) const {
    return category >= 0 && category < m_panels.size() ? m_panels[category]
                                                       : QVector<RibbonPanel*>{};
}

// Passes a null panel on as a null button, so the result of addPanel can be handed in unchecked.
RibbonLargeButton* CBCGPRibbonBar1::addLargeButton(RibbonPanel* panel, QAction* action) {
    return panel && action ? panel->addLargeButton(action) : nullptr;
}

// An index out of range, such as the -1 of findCategory, leaves the active tab as it is.
void CBCGPRibbonBar1::setActiveCategory(int index) {
    if (index >= 0 && index < m_tabs->count()) {
        m_tabs->setCurrentIndex(index);
    }
}

int CBCGPRibbonBar1::activeCategory() const {
    return m_tabs->currentIndex();
}

QToolButton* CBCGPRibbonBar1::applicationButton() const {
    return m_applicationButton;
}

QMenu* CBCGPRibbonBar1::applicationMenu() const {
    return m_applicationMenu;
}

// An empty text switches to the icon alone, so no room is kept for a label.
void CBCGPRibbonBar1::setApplicationButtonLabel(const QString& text) {
    m_applicationButton->setText(text);
    m_applicationButton->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                                           : Qt::ToolButtonTextBesideIcon);
}

QString CBCGPRibbonBar1::applicationButtonLabel() const {
    return m_applicationButton->text();
}

QToolButton* CBCGPRibbonBar1::styleButton() const {
    return m_styleButton;
}

QMenu* CBCGPRibbonBar1::styleMenu() const {
    return m_styleMenu;
}

QAction* CBCGPRibbonBar1::lookAction(int lookId) const {
    for (QAction* action : m_looks->actions()) {
        if (action->data().toInt() == lookId) {
            return action;
        }
    }
    return nullptr;
}

// An unknown number leaves the present mark alone; for a known one the exclusive group clears the
// old mark.
void CBCGPRibbonBar1::setCurrentLook(int lookId) {
    if (QAction* action = lookAction(lookId)) {
        action->setChecked(true);
    }
}

// The check covers both steps, so a number that is no look changes neither the mark nor the label.
void CBCGPRibbonBar1::showLook(int lookId) {
    if (IsApplicationLook(lookId)) {
        setCurrentLook(lookId);
        setApplicationButtonLabel(ApplicationButtonLabelOfLook(lookId));
    }
}

// Returns 0 when no entry is marked.
int CBCGPRibbonBar1::currentLook() const {
    const QAction* checked = m_looks->checkedAction();
    return checked ? checked->data().toInt() : 0;
}

}  // namespace velmarq::app
