/*
 * Pushes and pops one entry on Qt's override cursor stack; a repeated Set changes nothing, so each
 * push meets one pop.
 */
#include "app/jobs/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace velmarq::app {

void WaitCursorHold::Set(bool on) {
    if (on == m_on)
        return;
    m_on = on;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace velmarq::app
