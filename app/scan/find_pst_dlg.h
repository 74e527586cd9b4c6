// "Find Mailbox": the user picks a folder, searches it (and its subfolders) for mailbox files and
// takes one of the files found.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/scan/pst_file_finder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace velmarq::app {

class CBusyIndicator;
class CFindThread;
class IMessageService;

struct FindPstDlgOptions {
    // Asks the questions and shows the messages; null: the real message dialogs.
    IMessageService* messages = nullptr;
    // Asks for a folder under that title; an empty result means none. Null: Qt's folder dialog.
    std::function<QString(QWidget* parent, const QString& title)> chooseFolder;
    // How the walk opens folders; empty: the usual way.
    PstFileFinder::OpenFolder openFolder;
    // The start folders offered at first; empty: the mounted file systems and the home folder.
    QStringList startFolders;
};

class CFindPstDlg final : public QDialog {
    Q_OBJECT

  public:
    explicit CFindPstDlg(QWidget* parent = nullptr, FindPstDlgOptions options = {});
    ~CFindPstDlg() override;

    // The file taken with OK; empty until then.
    const QString& chosenPath() const { return m_strChosenPath; }
    bool searching() const { return !m_bIdle; }

    void OnBnClickedFindInFolder();
    void OnBnClickedStart();
    void OnBnClickedStop();
    void OnBnClickedClearList();
    void OnBnClickedOk();
    // Cancel, the close box and reject(): at once when idle, else after the search has ended.
    void reject() override;

    QComboBox* lookIn() const { return m_lookIn; }
    QComboBox* fileType() const { return m_fileType; }
    QCheckBox* searchSubfolders() const { return m_subfolders; }
    QPushButton* findInFolderButton() const { return m_findInFolder; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* clearListButton() const { return m_clear; }
    QPushButton* cancelButton() const { return m_cancel; }
    QTreeWidget* resultList() const { return m_list; }
    QLabel* totalText() const { return m_total; }
    CBusyIndicator* busyIndicator() const { return m_busy; }

  signals:
    // The search has ended and its result was shown (or the dialog closed instead).
    void searchFinished();

  private:
    void AddFoundFiles(const std::vector<FoundPstFile>& files);
    void OnSearchEnded();
    void OnSearchFinished(int count, bool duplicate);
    void OnResultClicked();
    // Asks while a search runs; a search that ends meanwhile is dealt with after the answer.
    int AskDuringSearch(bool yesNoCaptions);
    void EndWithoutResult();
    void EmptyAll();
    void SetIdleControls(bool idle);
    int Ask(int textId, int iconKind, bool okOnly, bool yesNoCaptions);

    FindPstDlgOptions m_options;
    std::unique_ptr<IMessageService> m_ownMessages;
    IMessageService* m_messages = nullptr;
    CFindThread* m_pFindThread = nullptr;

    bool m_bSearchSubfolders = true;
    int m_nListCount = 0;
    int m_nFoundCount = 0;
    bool m_bIdle = true;
    bool m_bDuplicateSeen = false;
    bool m_bAsking = false;
    bool m_bEndPending = false;
    bool m_bCloseWhenEnded = false;
    QString m_strChosenPath;
    // The paths listed, compared byte for byte: two names differing in case are two files.
    std::unordered_set<std::string> m_listed;

    QComboBox* m_lookIn = nullptr;
    QComboBox* m_fileType = nullptr;
    QCheckBox* m_subfolders = nullptr;
    QPushButton* m_findInFolder = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    CBusyIndicator* m_busy = nullptr;
    QLabel* m_total = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace velmarq::app
