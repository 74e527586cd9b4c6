// "Go to Date": a date, today's at first, chosen with a short-date field and its calendar pop-up.
// OK keeps it; Escape and the close box cancel.
#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace velmarq::ui {

class CGotoDayDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit CGotoDayDialog(QWidget* parent = nullptr);

    QDate m_date;

    QDateEdit* datePicker() const { return m_picker; }
    QPushButton* okButton() const { return m_btnOK; }
    QLabel* label() const { return m_label; }

  private:
    void OnBnClickedOk();

    QLabel* m_label;
    QDateEdit* m_picker;
    QPushButton* m_btnOK;
};

}  // namespace velmarq::ui
