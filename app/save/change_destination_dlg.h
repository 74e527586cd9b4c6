// The destination of a save: the folder the new file or the dated folder goes into, chosen with
// a folder browser, and for the whole mailbox the form it is saved in. The answer is left in the
// recovery state: the output path, the format, and 2 in m_nDialogResult when the dialog was closed
// without OK.
#pragma once

#include <QDialog>

#include <functional>
#include <map>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmarq::app {

class RecoveryState;

// Asks for a folder under that title; an empty result means none.
using ChooseFolderFn = std::function<QString(QWidget* parent, const QString& title)>;

// The folder browser of the save: directories only, not the platform's own dialog.
QString ChooseSaveFolder(QWidget* parent, const QString& title);

class CChangeDestinationPathDlg : public QDialog {
    Q_OBJECT

  public:
    // chooseFolder null: ChooseSaveFolder.
    explicit CChangeDestinationPathDlg(RecoveryState& state, ChooseFolderFn chooseFolder = {},
                                       QWidget* parent = nullptr);

    QLineEdit* destinationEdit() const { return m_destination; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* okButton() const { return m_ok; }
    // The radio of a format 6 to 11, null for any other (and in the dialog without formats).
    QRadioButton* formatButton(int format) const;

  protected:
    CChangeDestinationPathDlg(RecoveryState& state, ChooseFolderFn chooseFolder, bool withFormats,
                              QWidget* parent);
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnBnClickedBrowse();
    void OnBnClickedOk();

    RecoveryState& m_state;
    ChooseFolderFn m_chooseFolder;
    QLineEdit* m_destination = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
    std::map<int, QRadioButton*> m_formats;
};

// The destination of one mail's save: the same dialog without the formats.
class CChangeDestPathDlg final : public CChangeDestinationPathDlg {
    Q_OBJECT

  public:
    explicit CChangeDestPathDlg(RecoveryState& state, ChooseFolderFn chooseFolder = {},
                                QWidget* parent = nullptr);
};

}  // namespace velmarq::app
