// The window's commands as the ribbon tests make them: one action per command number, with a
// placeholder text that the ribbon's layout must replace.
#pragma once

#include <QHash>
#include <QMenu>
#include <QObject>
#include <QVector>

class QAction;

namespace velmarq::app::test {

// Every command the ribbon shows, in the order of its buttons, then the application menu's Exit.
QVector<int> RibbonCommandIds();

class RibbonActions {
  public:
    RibbonActions();
    QAction* operator[](int id) const { return m_byId.value(id); }
    const QHash<int, QAction*>& byId() const { return m_byId; }
    QHash<int, QAction*> without(int id) const;

  private:
    QMenu m_goToMenu;  // before the actions, so that they go first
    QObject m_owner;
    QHash<int, QAction*> m_byId;
};

}  // namespace velmarq::app::test
