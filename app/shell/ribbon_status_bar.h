// The main window's status bar: the folder being repaired, the progress bar and the Stop button
// while a job runs, and the Save button at the right end.
#pragma once

#include <QStatusBar>

class QAction;
class QLabel;
class QProgressBar;
class QToolButton;

namespace velmarq::app {

class CBCGPRibbonStatusBar1 : public QStatusBar {
    Q_OBJECT
  public:
    explicit CBCGPRibbonStatusBar1(QWidget* parent = nullptr);

    // The Stop and Save buttons run these actions and follow their enabled state; their own
    // texts and images stay those of the status bar.
    void BindCommands(QAction* stop, QAction* save);

    // Shows or hides the folder text, the progress bar and the Stop button; the progress starts
    // again at its minimum either way. They start hidden.
    void ShowProgressPanes(bool show);
    bool ProgressPanesShown() const;

    void SetFolderText(const QString& text);
    QString FolderText() const;
    // Clamped to the bar's range, 0 to 100.
    void SetProgress(int value);
    int Progress() const;

    QLabel* folderPane() const { return m_folderPane; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QToolButton* stopPane() const { return m_stopPane; }
    QToolButton* savePane() const { return m_savePane; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void FitFolderPane();
    void ShowFolderText();

    QLabel* m_folderPane;
    QProgressBar* m_progressBar;
    QToolButton* m_stopPane;
    QToolButton* m_savePane;
    bool m_progressShown = false;
    QString m_folderText;  // whole; the pane shows it cut to its width
};

}  // namespace velmarq::app
