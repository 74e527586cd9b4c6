// The reading pane beside the mail list: the shown mail's Subject, From, To and Cc, its body and
// its attachments. Every text from the mailbox is shown as plain text; an HTML body goes to the
// safe HTML view, any other body to a plain text view. An attachment opens on a double click,
// only from the private temporary folder, and a file that may run code only after the user said
// yes. Select-all and copy keys do nothing anywhere in the pane.
#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/item_show.h"
#include "app/windows/window_registry.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velmarq::app {
class IViewFrame;
}

namespace velmarq::ui {

class CExplorer1;
class CItemBodyView;
class CListCtrlHiddenSB;

class CReadingPaneFormView final : public QWidget, public app::IFrameView, public app::IItemShow {
    Q_OBJECT

  public:
    explicit CReadingPaneFormView(app::IViewFrame& frame, QWidget* parent = nullptr);
    ~CReadingPaneFormView() override;

    QWidget* Widget() override { return this; }
    // The frame's reset empties the pane as a clearing does.
    void ClearItems() override { ClearItem(); }
    // The pane shows one mail, never a folder.
    void LoadItems(const app::itemsintreeview&) override {}

    void ShowMailItem(const engine::ItemContentRecord& content) override;
    // Appointments, tasks and journal entries are shown by their preview dialogs.
    void ShowAppointment(const engine::AppointmentPreviewRecord&) override {}
    void ShowTaskJournal(const engine::JournalTaskPreviewRecord&) override {}
    void ClearItem() override;

    // Adds the list entry of attachment `index` (its file is attachmentFiles()[index]).
    void AddAttachmentRow(int index, const QString& name);
    // Opens the file of the list entry at that row, as a double click on it does.
    void OnDblclkAttachmentList(int row);

    QPlainTextEdit* textView() const { return m_bodyText; }
    CExplorer1* htmlView() const { return m_bodyHtml; }
    CListCtrlHiddenSB* attachmentList() const { return m_attachments; }
    // The names listed and the files behind them, in list order.
    const std::vector<QString>& attachmentNames() const { return m_attachmentNames; }
    const std::vector<std::filesystem::path>& attachmentFiles() const { return m_attachmentFiles; }

    // The name an attachment is listed under: the mailbox's name without the characters that
    // could hide its real end (controls, direction overrides and isolates).
    static QString AttachmentListName(const std::string& name);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void OnInitialUpdate();
    // Puts the key filter on the object and everything in it.
    void WatchKeys(QObject* object);

    app::IViewFrame& m_frame;
    bool m_bInitialUpdateDone = false;
    QLabel* m_subject = nullptr;
    QLabel* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLabel* m_ccLabel = nullptr;
    QLineEdit* m_cc = nullptr;
    QLabel* m_attachmentLabel = nullptr;
    CListCtrlHiddenSB* m_attachments = nullptr;
    CItemBodyView* m_body = nullptr;
    QPlainTextEdit* m_bodyText = nullptr;
    CExplorer1* m_bodyHtml = nullptr;
    std::vector<QString> m_attachmentNames;
    std::vector<std::filesystem::path> m_attachmentFiles;
};

}  // namespace velmarq::ui
