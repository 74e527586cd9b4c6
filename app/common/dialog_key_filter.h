// The keys that some dialogs keep from closing them or pressing their buttons, as one event filter
// that any dialog installs.
#pragma once

#include <QObject>

class QDialog;

namespace velmarq::app {

enum class FilteredKeys {
    // Enter, Escape and Space: for dialogs that only their own buttons may end, clicked with the
    // mouse. A text field still takes its spaces.
    EnterEscapeSpace,
    // Enter and Escape only: Space still presses the focused button.
    EnterEscape,
};

// Swallows the chosen keys before they reach the dialog's own handling or one of its buttons.
// Keys typed into text fields reach them; an Enter or Escape a text field leaves unused is
// swallowed at the dialog.
class DialogKeyFilter final : public QObject {
    Q_OBJECT

  public:
    // Installs a filter on the dialog and on every button it holds when shown; the dialog owns it.
    static DialogKeyFilter* Install(QDialog* dialog, FilteredKeys keys);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    DialogKeyFilter(QDialog* dialog, FilteredKeys keys);
    void watchButtons();
    bool swallows(int key) const;

    QDialog* m_dialog;
    FilteredKeys m_keys;
};

}  // namespace velmarq::app
