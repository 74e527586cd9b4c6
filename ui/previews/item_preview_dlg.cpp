/*
 * The common part of the item previews: it builds the attachment row, body view and close button,
 * runs the load and keeps the window open while it lasts. The first show moves the state from
 * Started to Loading, and OnLoadEnded moves it to Shown or NotLoaded. A derived dialog arranges
 * the parts, starts the load in BeginLoad and has to take its record before the load's end is
 * reported. NotLoadedLine words an end without a record, and an event filter drops certain keys,
 * right clicks and context menus.
 */
#include "ui/previews/item_preview_dlg.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "app/common/app_identity.h"
#include "app/common/dialog_look.h"
#include "app/common/file_type_icons.h"
#include "app/common/res_text.h"
#include "app/filing/recovery_state.h"
#include "app/preview/preview_loader.h"
#include "app/windows/view_frame.h"
#include "engine/core/preview_records.h"
#include "engine/preview/item_preview_job.h"
#include "engine/save/selected_mail.h"
#include "platform/source_file.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/controls/window_event_filter.h"
#include "ui/mail/attachment_rows.h"
#include "ui/mail/explorer1.h"
#include "ui/mail/item_body_view.h"

namespace velmarq::ui {
namespace {

constexpr int kAttachmentsLabelText = 20029;
constexpr int kSourceUnreadableLine = 110;
constexpr int kSourceNamedLine = 20450;
constexpr int kSystemCauseLine = 20057;
// "The source file could not be read: %s": a read failed, or the file changed since the scan.
constexpr int kSourceReadFailedLine = 20080;
constexpr int kStaleHandleLine = 20069;
constexpr int kNotDecodedLine = 20070;
constexpr int kWrongKindLine = 20071;
constexpr int kTempFolderErrorLine = 20072;
constexpr int kCloseText = 20166;  // "Close"

// Return and Enter are taken with or without modifiers. C is taken whenever Ctrl is among the
// modifiers, so Ctrl+Shift+C goes too, while a plain C passes.
bool IsSwallowedKey(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        case Qt::Key_C:
            return (key.modifiers() & Qt::ControlModifier) != 0;
        default:
            return false;
    }
}

// The cast holds for mouse events alone, so the caller has to check the event's type first.
bool IsRightButton(const QEvent& event) {
    return static_cast<const QMouseEvent&>(event).button() == Qt::RightButton;
}

}  // namespace

QString PreviewText(const std::string& utf8) {
    // The length goes along, so a zero byte inside the text does not end it. Bytes that are not
    // valid UTF-8 become replacement characters.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QLabel* PreviewValueLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Recovered text may look like markup; as plain text its tags are shown as written and not
    // rendered.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // The width hint is ignored, so a long value is cut at the label's edge and does not widen the
    // dialog.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QLabel* PreviewFieldLabel(const QString& text, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// Up to three parts: the general line, then after a blank line the source's path if there is one,
// then the system's cause on a line of its own if the error is not 0. With an error and no path,
// the cause follows the general line directly.
QString SourceUnreadableLine(const std::filesystem::path& source, int systemError) {
    QString line = app::ResText(kSourceUnreadableLine);
    if (!source.empty())
        line += QStringLiteral("\n\n") +
                app::ResTextWith(kSourceNamedLine, QString::fromStdString(source.string()));
    if (systemError != 0)
        line += QStringLiteral("\n") +
                app::ResTextWith(
                    kSystemCauseLine,
                    QString::fromStdString(platform::SourceFile::openErrorText(systemError)));
    return line;
}

QString NotLoadedLine(const engine::ItemPreviewResult& result, bool received,
                      const QString& sourceLine) {
    using engine::ItemPreviewOutcome;
    // A record that arrived outweighs the outcome: there is nothing to explain, and the line is
    // empty.
    if (received)
        return {};
    switch (result.outcome) {
        case ItemPreviewOutcome::SourceUnreadable:
            return sourceLine;
        case ItemPreviewOutcome::SourceReadFailed:
            return app::ResTextWith(kSourceReadFailedLine,
                                    QString::fromStdString(result.readFailure));
        case ItemPreviewOutcome::StaleHandle:
            return app::ResText(kStaleHandleLine);
        case ItemPreviewOutcome::NotDecoded:
            return app::ResText(kNotDecodedLine);
        default:
            // Another kind, or a record that went to another dialog.
            return app::ResText(kWrongKindLine);
    }
}

// The same choice for a selected mail. Its outcomes are an enum of their own, so a new outcome has
// to be given its line in both functions or it falls to the default one.
QString NotLoadedLine(const engine::SelectedMailResult& result, bool received,
                      const QString& sourceLine) {
    using engine::SelectedMailOutcome;
    if (received)
        return {};
    switch (result.outcome) {
        case SelectedMailOutcome::SourceUnreadable:
            return sourceLine;
        case SelectedMailOutcome::SourceReadFailed:
            return app::ResTextWith(kSourceReadFailedLine,
                                    QString::fromStdString(result.readFailure));
        case SelectedMailOutcome::StaleHandle:
            return app::ResText(kStaleHandleLine);
        case SelectedMailOutcome::NotDecoded:
            return app::ResText(kNotDecodedLine);
        default:
            return app::ResText(kWrongKindLine);
    }
}

CItemPreviewDlg::CItemPreviewDlg(app::IViewFrame& frame, app::IPreviewLoader& loader,
                                 QWidget* parent)
    : QDialog(parent), m_frame(frame), m_loader(loader) {
    // The program's title until the item's subject replaces it: an empty one would let the
    // desktop show the program's file name.
    SetItemTitle({});

    m_attachmentRow = new QWidget(this);
    m_attachmentLabel =
        PreviewFieldLabel(app::ResText(kAttachmentsLabelText), true, m_attachmentRow);
    m_attachmentLabel->setObjectName(QStringLiteral("attachmentLabel"));
    m_attachments = MakeAttachmentList(m_attachmentRow);
    m_attachments->setFixedHeight(48);
    m_attachmentError = PreviewValueLabel("attachmentError", m_attachmentRow);
    auto* row = new QHBoxLayout(m_attachmentRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_attachmentLabel);
    row->addWidget(m_attachments, 1);
    row->addWidget(m_attachmentError, 1);
    // Stays hidden until ShowAttachments has names to list or ShowAttachmentError has a reason to
    // show. The list and the error text share the row, and one of them is hidden while the other
    // shows.
    m_attachmentRow->hide();
    connect(m_attachments, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { OnDblclkAttachmentList(); });

    m_body = new CItemBodyView(this);
    m_body->htmlView()->SetOpener([this](const QUrl& url) { return m_frame.OpenUrl(url); });
    m_body->htmlView()->SetResourceFolder(m_frame.state().m_szTempFolder);
    m_body->ShowEmpty();

    m_close = new QPushButton(app::ResText(kCloseText), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    // Push buttons in a QDialog are auto-default otherwise, and Enter could press this one.
    m_close->setAutoDefault(false);
    m_close->setFixedSize(app::DialogButtonSize(this));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    WatchEvents(this);
}

// The row comes back without a parent; the caller has to add it to its own layout, which then owns
// it.
QLayout* CItemPreviewDlg::CloseRow() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_close);
    return row;
}

// Gives false for a handle without a node and does not ask the loader; StartLoading then ends the
// load itself. Otherwise the loader's own answer is passed on.
bool CItemPreviewDlg::BeginItemPreviewLoad(engine::ItemHandle item) {
    if (item.node == pst::kNoNode)
        return false;
    // The result can arrive after the dialog is gone. The guarded pointer is null by then, where a
    // captured this would dangle.
    const QPointer<CItemPreviewDlg> alive(this);
    return m_loader.StartPreviewTasksJournalThread(
        item, [alive](const engine::ItemPreviewResult& result) {
            if (!alive)
                return;
            // Shown after the record has been taken, since ShowAttachments hides the error text or
            // the whole row and would wipe out an earlier message. It is shown whether or not a
            // record came.
            if (!result.tempFolderError.empty())
                alive->ShowAttachmentError(result.tempFolderError);
            // A dialog that takes no more records counts as having received its own, which gives
            // an empty line.
            alive->OnLoadEnded(NotLoadedLine(result, !alive->TakesRecord(),
                                             alive->SourceLine(result.sourceOpenError)));
        });
}

QString CItemPreviewDlg::SourceLine(int systemError) const {
    return SourceUnreadableLine(m_frame.state().m_strSourcePath, systemError);
}

void CItemPreviewDlg::SetItemTitle(const std::string& subject) {
    setWindowTitle(subject.empty() ? QString::fromUtf8(app::kProgramTitle) : PreviewText(subject));
}

QPlainTextEdit* CItemPreviewDlg::textView() const {
    return m_body->textView();
}

CExplorer1* CItemPreviewDlg::htmlView() const {
    return m_body->htmlView();
}

CItemPreviewDlg::~CItemPreviewDlg() = default;

void CItemPreviewDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show loads; a dialog hidden and shown again is past Started. The state
    // changes before the timer fires, so closing is already held off during that short wait.
    if (m_state == PreviewState::Started) {
        m_state = PreviewState::Loading;
        // Started after the dialog is on screen, so that it paints before the wait.
        QTimer::singleShot(0, this, [this] { StartLoading(); });
    }
}

void CItemPreviewDlg::StartLoading() {
    SetWaitCursor(true);
    // After a true answer the wait cursor stays until OnLoadEnded; after false no end is awaited,
    // so state and cursor are settled here.
    if (!BeginLoad()) {
        // Nothing to load: the dialog stays empty and can be closed.
        m_state = PreviewState::NotLoaded;
        SetWaitCursor(false);
    }
}

void CItemPreviewDlg::OnLoadEnded(const QString& notLoadedLine) {
    // The first end settles the state, and a later one finds it no longer Loading and changes
    // nothing.
    if (m_state != PreviewState::Loading)
        return;
    if (m_bRecordTaken) {
        m_state = PreviewState::Shown;
    } else {
        m_state = PreviewState::NotLoaded;
        // The body gets the line only when no record was taken; otherwise it would overwrite the
        // text that ShowBody put there.
        m_body->ShowPlain(notLoadedLine);
    }
    SetWaitCursor(false);
}

void CItemPreviewDlg::SetWaitCursor(bool on) {
    m_waitCursor.Set(on);
}

// Escape and the close button arrive here and the title bar's button at closeEvent, so both hold
// the dialog open while it is loading.
void CItemPreviewDlg::reject() {
    if (m_state == PreviewState::Loading)
        return;
    QDialog::reject();
}

void CItemPreviewDlg::closeEvent(QCloseEvent* event) {
    if (m_state == PreviewState::Loading) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CItemPreviewDlg::ShowBody(const std::string& text, const std::string& rtf) {
    m_body->ShowTextOrRtf(text, rtf);
}

void CItemPreviewDlg::ShowAttachments(const engine::PreviewAttachmentList& list,
                                      bool hideHorizontalBar) {
    // Rows and files are cleared together because a row's number is also its index in
    // m_attachmentFiles.
    m_attachments->clear();
    m_attachmentFiles.clear();
    if (list.attachmentNames.empty()) {
        m_attachmentRow->hide();
        return;
    }
    m_attachments->SetHideScrollBars(hideHorizontalBar, CListCtrlHiddenSB::kHideHorizontal);
    for (const std::string& file : list.attachmentFiles)
        m_attachmentFiles.emplace_back(file);
    for (std::size_t i = 0; i < list.attachmentNames.size(); ++i) {
        // Names decide the number of rows. With three names and two files, row 2 gets an empty
        // path; a file beyond the last name gets no row.
        const std::filesystem::path file =
            i < m_attachmentFiles.size() ? m_attachmentFiles[i] : std::filesystem::path();
        AddAttachmentListRow(*m_attachments, m_frame.fileTypeIcons(), static_cast<int>(i),
                             AttachmentListName(list.attachmentNames[i]), file);
    }
    m_attachmentError->hide();
    m_attachmentLabel->show();
    m_attachments->show();
    m_attachmentRow->show();
}

void CItemPreviewDlg::SetAttachmentLabel(const QString& text, bool bold) {
    m_attachmentLabel->setText(text);
    QFont font = m_attachmentLabel->font();
    font.setBold(bold);
    m_attachmentLabel->setFont(font);
}

// Puts the reason in the list's place and brings the row up even if it was hidden because there
// were no attachments.
void CItemPreviewDlg::ShowAttachmentError(const std::string& why) {
    m_attachments->hide();
    m_attachmentError->setText(app::ResTextWith(kTempFolderErrorLine, PreviewText(why)));
    m_attachmentError->show();
    m_attachmentLabel->show();
    m_attachmentRow->show();
}

void CItemPreviewDlg::OnDblclkAttachmentList() {
    // The list's selection names the row; a double click beside the rows opens nothing.
    if (m_attachments->selectedItems().isEmpty())
        return;
    const QListWidgetItem* row = m_attachments->item(m_attachments->currentRow());
    // The row number picks the file from m_attachmentFiles, and a path that the opening hands back
    // as kept goes on to the loader.
    OpenListedAttachment(m_frame, this, m_attachmentFiles, m_attachments->currentRow(),
                         row ? row->text() : QString(), [this](const std::filesystem::path& kept) {
                             m_loader.KeepPreviewAttachment(kept);
                         });
}

void CItemPreviewDlg::WatchEvents(QObject* object) {
    WatchObjectTree(object, this);
}

// Returning true ends the event here, before the watched widget sees it. Keys are tried first,
// then right clicks and menus; everything else goes on to QDialog.
bool CItemPreviewDlg::eventFilter(QObject* watched, QEvent* event) {
    if (TakeSwallowedKey(this, event, IsSwallowedKey))
        return true;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The right button does nothing anywhere in the dialog, and no menu opens.
            if (IsRightButton(*event))
                return true;
            break;
        // A context menu can also be asked for from the keyboard, so stopping the right button is
        // not enough.
        case QEvent::ContextMenu:
            return true;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmarq::ui
