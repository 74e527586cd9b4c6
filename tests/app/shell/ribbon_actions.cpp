/*
 * Makes one placeholder action per ribbon command and keeps them by number for lookup.
 */
#include "tests/app/shell/ribbon_actions.h"

#include <QAction>

namespace velmarq::app::test {

QVector<int> RibbonCommandIds() {
    return {32784, 32794, 32793, 106,   32778, 32786, 32775, 2001,  2002,
            2003,  2004,  252,   32789, 32791, 32792, 32781, 57664, 32785};
}

RibbonActions::RibbonActions() {
    m_goToMenu.addAction(QStringLiteral("Today"));
    m_goToMenu.addAction(QStringLiteral("Go to Date"));
    for (const int id : RibbonCommandIds()) {
        // The owner object deletes the actions, so the map holds plain pointers.
        auto* action = new QAction(QStringLiteral("?"), &m_owner);
        action->setData(id);
        if (id == 252) {
            action->setMenu(&m_goToMenu);
        }
        m_byId.insert(id, action);
    }
}

QHash<int, QAction*> RibbonActions::without(int id) const {
    // Only the copy loses the entry; the action itself lives on.
    QHash<int, QAction*> some = m_byId;
    some.remove(id);
    return some;
}

}  // namespace velmarq::app::test
