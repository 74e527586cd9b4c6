// The note at the end of a repair: the scan has completed, and after a normal scan a hint that
// "Advance Scan" may find more; or, when the user stopped the load, that the folders shown are
// partial.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;

namespace velmarq::app {

class CRecoverySummaryDlg final : public QDialog {
    Q_OBJECT

  public:
    // advanceScan: the repair followed an "Advance Scan", so the hint pointing to it is hidden.
    // stopped: the user stopped the load; the note says so, and no hint is given.
    // notRead: items the load could not read (their nodes did not decode), said when any.
    explicit CRecoverySummaryDlg(bool advanceScan, bool stopped = false, std::uint64_t notRead = 0,
                                 QWidget* parent = nullptr);

    bool hintShown() const;
    QPushButton* okButton() const { return m_okButton; }

  private:
    QLabel* m_hint;
    QPushButton* m_okButton;
};

}  // namespace velmarq::app
