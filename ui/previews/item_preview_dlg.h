// ui/previews/ holds the preview dialogs.
//
// What the item preview dialogs share: the item is loaded once the dialog shows, on the frame's
// loader, while the dialog stays responsive; the engine's record arrives through the frame as
// an IItemShow call; the loader's end always ends the load, with a line saying why when no item
// came. Escape and the "Close" button close it, as every dialog of the program; Enter does
// nothing, Ctrl+C and the right button are swallowed everywhere in the dialog, and closing is
// refused while the load runs. The body is shown in the safe HTML
// view or in a read-only text view, never as a file; the attachments are listed and opened as
// the reading pane lists and opens them.
#pragma once

#include <QDialog>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs/wait_cursor.h"
#include "app/windows/item_show.h"
#include "engine/core/item_handle.h"
#include "ui/mail/item_body_view.h"

class QLabel;
class QLayout;
class QPlainTextEdit;
class QPushButton;
class QGridLayout;

namespace velmarq::app {
class IPreviewLoader;
class IViewFrame;
}  // namespace velmarq::app

namespace velmarq::engine {
struct PreviewAttachmentList;
struct ItemPreviewResult;
struct SelectedMailResult;
}  // namespace velmarq::engine

namespace velmarq::ui {

class CExplorer1;
class CListCtrlHiddenSB;

class CItemPreviewDlg : public QDialog, public app::IItemShow {
    Q_OBJECT

  public:
    enum class PreviewState { Started, Loading, Shown, NotLoaded };

    ~CItemPreviewDlg() override;

    PreviewState previewState() const { return m_state; }
    QPlainTextEdit* textView() const;
    CExplorer1* htmlView() const;
    CListCtrlHiddenSB* attachmentList() const { return m_attachments; }
    QLabel* attachmentLabel() const { return m_attachmentLabel; }
    QPushButton* closeButton() const { return m_close; }
    const std::vector<std::filesystem::path>& attachmentFiles() const { return m_attachmentFiles; }
    // Opens the file of the list's current row, as a double click does; nothing without one.
    void OnDblclkAttachmentList();

    void ShowMailItem(const engine::ItemContentRecord&) override {}
    void ShowAppointment(const engine::AppointmentPreviewRecord&) override {}
    void ShowTaskJournal(const engine::JournalTaskPreviewRecord&) override {}
    void ClearItem() override {}

    void reject() override;

  protected:
    CItemPreviewDlg(app::IViewFrame& frame, app::IPreviewLoader& loader, QWidget* parent);

    // Starts the dialog's loader; false when nothing is to be loaded or it could not start.
    virtual bool BeginLoad() = 0;
    // Where the loader's end lands: the line to show when no item came, none when one did.
    void OnLoadEnded(const QString& notLoadedLine);
    // True while a record of the dialog's kind is welcome: taken once, during the load.
    bool TakesRecord() const { return m_state == PreviewState::Loading && !m_bRecordTaken; }
    void MarkShown() { m_bRecordTaken = true; }

    // Starts the appointment, task and journal loader for that item; nothing for no node.
    bool BeginItemPreviewLoad(engine::ItemHandle item);
    // The line for a source file that could not be opened, naming it and the system's cause.
    QString SourceLine(int systemError) const;
    // The item's subject as the title; the program's title for an item without one.
    void SetItemTitle(const std::string& subject);
    // The body area, under the dialog's fields; the subclass puts it into its layout.
    CItemBodyView* BodyArea() const { return m_body; }
    // Plain text shown as it is; RTF through the converter; neither: an empty page.
    void ShowBody(const std::string& text, const std::string& rtf);
    // The attachment row: a label and the list; both hidden when there are none.
    QWidget* AttachmentRow() const { return m_attachmentRow; }
    // The row of the "Close" button, at the dialog's foot.
    QLayout* CloseRow();
    void ShowAttachments(const engine::PreviewAttachmentList& list, bool hideHorizontalBar);
    // The attachments label of a dialog whose labels differ from the bold "Attachments:".
    void SetAttachmentLabel(const QString& text, bool bold);
    // The temporary folder could not be used: the label and why, instead of no row at all.
    void ShowAttachmentError(const std::string& why);
    app::IViewFrame& frame() const { return m_frame; }
    app::IPreviewLoader& loader() const { return m_loader; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void StartLoading();
    void SetWaitCursor(bool on);
    void WatchEvents(QObject* object);

    app::IViewFrame& m_frame;
    app::IPreviewLoader& m_loader;
    PreviewState m_state = PreviewState::Started;
    bool m_bRecordTaken = false;
    app::WaitCursorHold m_waitCursor;
    CItemBodyView* m_body = nullptr;
    QWidget* m_attachmentRow = nullptr;
    QLabel* m_attachmentLabel = nullptr;
    QLabel* m_attachmentError = nullptr;
    CListCtrlHiddenSB* m_attachments = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<std::filesystem::path> m_attachmentFiles;
};

// A value label of a preview dialog: mailbox text, shown as the characters it is.
QLabel* PreviewValueLabel(const char* name, QWidget* parent);
// A field name of a preview dialog, bold where the dialog's template has it bold.
QLabel* PreviewFieldLabel(const QString& text, bool bold, QWidget* parent);
QString PreviewText(const std::string& utf8);
// "Error in opening file." with the file's path and the system's cause (an errno value) below it.
QString SourceUnreadableLine(const std::filesystem::path& source, int systemError);
// The line a dialog shows when its loader ended without an item; `received` says one came;
// `sourceLine` is the line for a source file that could not be opened.
QString NotLoadedLine(const engine::ItemPreviewResult& result, bool received,
                      const QString& sourceLine);
QString NotLoadedLine(const engine::SelectedMailResult& result, bool received,
                      const QString& sourceLine);

}  // namespace velmarq::ui
