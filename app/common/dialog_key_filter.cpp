#include "app/common/dialog_key_filter.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>

namespace velmarq::app {

DialogKeyFilter::DialogKeyFilter(QDialog* dialog, FilteredKeys keys)
    : QObject(dialog), m_dialog(dialog), m_keys(keys) {}

DialogKeyFilter* DialogKeyFilter::Install(QDialog* dialog, FilteredKeys keys) {
    auto* filter = new DialogKeyFilter(dialog, keys);
    dialog->installEventFilter(filter);
    filter->watchButtons();
    return filter;
}

void DialogKeyFilter::watchButtons() {
    // Installing twice on the same button keeps one filter, so each show may walk them all again.
    for (QAbstractButton* button : m_dialog->findChildren<QAbstractButton*>())
        button->installEventFilter(this);
}

bool DialogKeyFilter::swallows(int key) const {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        case Qt::Key_Space:
            return m_keys == FilteredKeys::EnterEscapeSpace;
        default:
            return false;
    }
}

bool DialogKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            // Buttons added after the filter was installed are watched from the next show on.
            if (watched == m_dialog)
                watchButtons();
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Only the dialog and its buttons are watched: a text field gets its keys first, and
            // what it leaves unused travels up to the dialog, where it is swallowed.
            return swallows(static_cast<QKeyEvent*>(event)->key());
        default:
            return false;
    }
}

}  // namespace velmarq::app
