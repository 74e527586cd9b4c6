// The two small dialogs around a save as PST: the question before an ANSI save of a large source,
// and the result with the new file's path and size. Neither has a close button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmarq::app {

class RecoveryState;

// "Continue" (Enter) leaves 1 in m_bOversizeContinue, "Abort" (Escape) 0.
class COversizePSTMsgDlg final : public QDialog {
    Q_OBJECT

  public:
    explicit COversizePSTMsgDlg(RecoveryState& state, QWidget* parent = nullptr);
    void done(int result) override;

    QPushButton* continueButton() const { return m_continue; }
    QPushButton* abortButton() const { return m_abort; }

  private:
    RecoveryState& m_state;
    QPushButton* m_continue;
    QPushButton* m_abort;
};

// A message with its picture and "OK", which Enter and Escape answer too.
class CPstSaveMsgDlg final : public QDialog {
    Q_OBJECT

  public:
    explicit CPstSaveMsgDlg(const QString& message, int messageKind, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* okButton() const { return m_ok; }

  private:
    QLabel* m_message;
    QPushButton* m_ok;
};

}  // namespace velmarq::app
