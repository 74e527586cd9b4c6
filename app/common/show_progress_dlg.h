// The small window shown while a folder's mails are listed: a bar with one step per row. It
// appears with the first row and closes when the list says the rows are done, also for a folder
// whose rows turn out to be none.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace velmarq::app {

class CShowProgressDlg final : public QDialog {
    Q_OBJECT

  public:
    // rowCount: the rows to list, the bar's range.
    CShowProgressDlg(int rowCount, QWidget* owner);

    // One row listed: the window shows (the first time) and the bar steps.
    void OnStepProgress();
    // The rows are listed: the window closes and RunUntilDone returns.
    void Done();
    // Waits, serving events, until Done; input to the other windows is blocked meanwhile.
    void RunUntilDone();

    QProgressBar* progressBar() const { return m_progress; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

  private:
    QLabel* m_text = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_bDone = false;
};

}  // namespace velmarq::app
