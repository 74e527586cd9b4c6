// The main window's ribbon: the application button with its menu, a row of category tabs with the
// "Style" button at its right end, and below it the active category's panels of large buttons.
// The buttons show the commands' own actions, so enabling an action enables its button.
#pragma once

#include <QFrame>
#include <QString>
#include <QToolButton>
#include <QVector>
#include <QWidget>

class QAction;
class QActionGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;

namespace velmarq::app {

// A large ribbon button: the action's icon above its label, the label wrapped onto two lines when
// it has several words, so that every large button of a panel has the same height.
class RibbonLargeButton : public QToolButton {
    Q_OBJECT
  public:
    explicit RibbonLargeButton(QAction* action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void actionEvent(QActionEvent* event) override;

  private:
    void ShowActionLabel();
    // Once its menu has closed, the button is drawn as the pointer now leaves it: the pointer
    // left it for the menu (and the dialog a command opens), which the button was never told.
    void ReleaseAfterMenu();
};

// One named group of buttons on a category's page, its name under the buttons.
class RibbonPanel : public QFrame {
    Q_OBJECT
  public:
    RibbonPanel(const QString& name, QWidget* parent = nullptr);
    QString name() const;
    RibbonLargeButton* addLargeButton(QAction* action);
    QVector<RibbonLargeButton*> buttons() const;

  private:
    QHBoxLayout* m_buttonRow;
    QLabel* m_caption;
    QVector<RibbonLargeButton*> m_buttons;
};

// A label as a large button shows it, on two lines: with several words, broken at the space
// nearest its middle; one word stands on the first line.
QString WrapRibbonLabel(const QString& label);

class CBCGPRibbonBar1 : public QWidget {
    Q_OBJECT
  public:
    explicit CBCGPRibbonBar1(QWidget* parent = nullptr);

    // Categories, in the order of their tabs; the index names one.
    int addCategory(const QString& name);
    int categoryCount() const;
    QString categoryName(int index) const;
    // The index of the category of that name, or -1.
    int findCategory(const QString& name) const;
    // A new panel at the right end of the category's page; null for a category that is not there.
    RibbonPanel* addPanel(int category, const QString& name);
    QVector<RibbonPanel*> panels(int category) const;
    RibbonLargeButton* addLargeButton(RibbonPanel* panel, QAction* action);

    void setActiveCategory(int index);
    int activeCategory() const;

    QToolButton* applicationButton() const;
    QMenu* applicationMenu() const;
    void setApplicationButtonLabel(const QString& text);
    QString applicationButtonLabel() const;

    // The "Style" button's menu of looks: one checkable action per look, its number as data, the
    // looks one exclusive group.
    QToolButton* styleButton() const;
    QMenu* styleMenu() const;
    QAction* lookAction(int lookId) const;
    // Puts the radio mark on that look's entry.
    void setCurrentLook(int lookId);
    // What the ribbon itself shows of a look: the radio mark and the application button's label.
    void showLook(int lookId);
    int currentLook() const;

  signals:
    void activeCategoryChanged(int index);
    // The user chose a look from the "Style" menu.
    void lookChosen(int lookId);

  private:
    void BuildStyleMenu();

    QToolButton* m_applicationButton;
    QMenu* m_applicationMenu;
    QTabBar* m_tabs;
    QToolButton* m_styleButton;
    QMenu* m_styleMenu;
    QActionGroup* m_looks;
    QStackedWidget* m_pages;
    QVector<QVector<RibbonPanel*>> m_panels;
};

}  // namespace velmarq::app
