#include "ui/controls/window_event_filter.h"

#include <QChildEvent>
#include <QKeyEvent>

namespace velmarq::ui {

void WatchObjectTree(QObject* object, QObject* filter) {
    object->installEventFilter(filter);
    for (QObject* child : object->findChildren<QObject*>())
        child->installEventFilter(filter);
}

bool TakeSwallowedKey(QObject* filter, QEvent* event,
                      const std::function<bool(const QKeyEvent&)>& swallowed) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            // Controls added later (the views' own parts among them) are filtered too.
            WatchObjectTree(static_cast<QChildEvent*>(event)->child(), filter);
            return false;
        case QEvent::ShortcutOverride:
            // Taken here so that no shortcut of the window acts on the key either.
            if (swallowed(*static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return swallowed(*static_cast<QKeyEvent*>(event));
        default:
            return false;
    }
}

}  // namespace velmarq::ui
