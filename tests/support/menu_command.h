// The action of a context menu that carries a command id, searched through its submenus too.
#pragma once

#include <QAction>
#include <QMenu>

namespace velmarq::testing {

inline QAction* FindCommand(QMenu& menu, int id) {
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            if (QAction* inner = FindCommand(*action->menu(), id))
                return inner;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace velmarq::testing
