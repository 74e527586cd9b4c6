// The program's own message dialog: a text, the picture of its kind, and OK, OK and Cancel, or Yes
// and No.
#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace velmarq::app {

// The answers of a message dialog.
inline constexpr int kAnswerNone = -1;  // an OK-only message, whatever was pressed
inline constexpr int kAnswerYes = 1;    // OK or Yes, or Enter
inline constexpr int kAnswerNo = 2;     // Cancel or No, Escape, the close box, or closed for a job

// The captions of the buttons a message shows, left to right.
QStringList MessageButtonCaptions(bool okOnly, bool yesNoCaptions);

class CStartStopDlg final : public QDialog {
    Q_OBJECT

  public:
    // `defaultAnswer` kAnswerNo makes the right button (No, Cancel) the default one.
    CStartStopDlg(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
                  QWidget* parent = nullptr, int defaultAnswer = kAnswerYes);

    // Runs the dialog modally and gives its answer.
    int Ask();
    // The answer once the dialog has ended; kAnswerNo before.
    int answer() const { return m_nAnswer; }
    bool okOnly() const { return m_bOkOnly; }
    // The buttons shown, left to right: button 1 first.
    const QList<QPushButton*>& buttons() const { return m_buttons; }

    void done(int result) override;

  private:
    bool m_bOkOnly;
    int m_nAnswer = kAnswerNo;
    QList<QPushButton*> m_buttons;
};

}  // namespace velmarq::app
