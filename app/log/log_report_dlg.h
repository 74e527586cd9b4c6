// The log window: the log's rows in a table, saved as a text file or emptied by the user.
#pragma once

#include <QDialog>

#include <functional>

#include "app/log/log_report.h"

class QPushButton;
class QTableView;

namespace velmarq::app {

class IMessageService;
class LogRowsModel;

// Asks for the name to save under, offering the given Qt file filter; empty when the user
// cancels. The program asks its own question before it replaces a file, so the chooser must not.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& filter)>;

// Qt's own save-file dialog, without its question about replacing a file.
QString ChooseSaveFileWithQt(QWidget* parent, const QString& filter);

class CLogReportDlg final : public QDialog {
    Q_OBJECT

  public:
    // rows and repairedCount (the count of rows after the heading) outlive the dialog; messages
    // asks the questions and tells the outcome of a save.
    CLogReportDlg(LogRows& rows, int& repairedCount, IMessageService& messages,
                  QWidget* parent = nullptr);
    ~CLogReportDlg() override;

    void SetSaveFileChooser(SaveFileChooser chooser);

    // "Save Log": asks for a name until the log is saved there or the user cancels; nothing for
    // an empty log.
    void OnBnClickedSaveLog();
    // "Clear Log": empties the log; saving and clearing stay off until the window opens again.
    void OnBnClickedClearLog();

    QTableView* list() const { return m_list; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* clearButton() const { return m_clearButton; }
    QPushButton* closeButton() const { return m_closeButton; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // The first showing fits the columns to the rows' text.
    void showEvent(QShowEvent* event) override;

  private:
    enum class SaveOutcome { Saved, ChooseAgain };
    SaveOutcome SaveTo(const QString& target);

    LogRows& m_rows;
    int& m_repairedCount;
    IMessageService& m_messages;
    SaveFileChooser m_chooser;
    LogRowsModel* m_model;
    QTableView* m_list;
    bool m_bColumnsFitted = false;
    QPushButton* m_saveButton;
    QPushButton* m_clearButton;
    QPushButton* m_closeButton;
};

}  // namespace velmarq::app
