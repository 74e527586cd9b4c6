// Acts on a modal dialog from inside its own event loop, as a user would: the test arms the
// action, then starts the dialog.
#pragma once

#include <functional>

class QWidget;

namespace velmarq::testing {

// Waits (through a timer of the event loop) for a modal window other than `under` to be active,
// then runs act on it once. A dialog that never shows fails the test after a few seconds and every
// modal window is closed, so the test does not hang.
void WhenModalShows(std::function<void(QWidget*)> act, QWidget* under = nullptr);

}  // namespace velmarq::testing
