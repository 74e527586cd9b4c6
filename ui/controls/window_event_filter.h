// One event filter that sees a whole window: on the window and everything in it, also on the
// controls added later, with keys that do nothing anywhere in it.
#pragma once

#include <functional>

class QEvent;
class QKeyEvent;
class QObject;

namespace velmarq::ui {

// Puts `filter` on the object and everything in it.
void WatchObjectTree(QObject* object, QObject* filter);

// The part of the filter's eventFilter the windows share: a child added is watched too, and a
// key `swallowed` names is taken, also as a shortcut, so that nothing acts on it. True when the
// event was taken.
bool TakeSwallowedKey(QObject* filter, QEvent* event,
                      const std::function<bool(const QKeyEvent&)>& swallowed);

}  // namespace velmarq::ui
