/*
 * Fills the header fields, attachments and body of a dialog with the one mail a search hit names.
 * BeginLoad hands the hit to the loader; the mail then arrives as ShowMailItem, which takes the
 * first record and marks it as taken, and the loader's end callback reads that same mark to choose
 * the closing line. The record therefore has to arrive before the end callback, or the load counts
 * as one without a mail.
 */
#include "ui/previews/preview_message_dlg.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include "app/common/dialog_look.h"
#include "app/filing/recovery_state.h"
#include "app/preview/preview_loader.h"
#include "app/windows/view_frame.h"
#include "engine/core/preview_records.h"
#include "ui/controls/bidi_text.h"
#include "ui/mail/explorer1.h"
#include "ui/mail/my_rich_edit_ctrl.h"

namespace velmarq::ui {
namespace {

CMyRichEditCtrl* AddressBox(const char* name, QWidget* parent) {
    auto* box = new CMyRichEditCtrl(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setAcceptRichText(false);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two text lines plus 8 pixels: a line spacing of 15 gives a height of 38. A longer address
    // list scrolls inside the box instead of pushing the body down.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 2 + 8);
    return box;
}

}  // namespace

// The hit is kept by value, so the caller's record may go away once the dialog is built.
CPreviewMessageDlg::CPreviewMessageDlg(app::IViewFrame& frame, app::IPreviewLoader& loader,
                                       const app::ItemSummaryRecord& hit, QWidget* parent)
    : CItemPreviewDlg(frame, loader, parent), m_pSearchHit(hit) {
    m_from = PreviewValueLabel("fromText", this);
    m_to = AddressBox("toText", this);
    m_cc = AddressBox("ccText", this);
    m_subject = PreviewValueLabel("subjectText", this);
    m_ccLabel = PreviewFieldLabel(QStringLiteral("Cc :"), false, this);
    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    fields->addWidget(PreviewFieldLabel(QStringLiteral("From :"), false, this), 0, 0);
    fields->addWidget(m_from, 0, 1);
    fields->addWidget(PreviewFieldLabel(QStringLiteral("To :"), false, this), 1, 0);
    fields->addWidget(m_to, 1, 1);
    fields->addWidget(m_ccLabel, 2, 0);
    fields->addWidget(m_cc, 2, 1);
    fields->addWidget(PreviewFieldLabel(QStringLiteral("Subject :"), false, this), 3, 0);
    fields->addWidget(m_subject, 3, 1);
    // Every label of this dialog is in the normal font.
    SetAttachmentLabel(QStringLiteral("Attachments :"), false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(AttachmentRow());
    layout->addWidget(BodyArea(), 1);
    layout->addLayout(CloseRow());
    app::SetResizableDialogSize(this, 403, 251);
}

void CPreviewMessageDlg::showEvent(QShowEvent* event) {
    // Centred on its owner, before the first paint.
    if (QWidget* owner = parentWidget(); owner && !isVisible())
        move(owner->frameGeometry().center() - rect().center());
    CItemPreviewDlg::showEvent(event);
}

// Both checks come before the loader is touched, so a refused hit brings no end callback.
bool CPreviewMessageDlg::BeginLoad() {
    // Only a mail is loaded; a hit that names no node leaves the dialog empty.
    if (m_pSearchHit.nKind != 1 || m_pSearchHit.nItemRef.node == pst::kNoNode)
        return false;
    // The loader's end may come after the dialog is destroyed; the guarded pointer is null by then
    // and the callback returns.
    const QPointer<CPreviewMessageDlg> alive(this);
    return loader().StartPreviewSearchedItemThread(
        m_pSearchHit.nItemRef, [alive](const engine::SelectedMailResult& result) {
            if (!alive)
                return;
            if (!result.tempFolderError.empty())
                alive->ShowAttachmentError(result.tempFolderError);
            // While the dialog is loading, TakesRecord turns false as soon as ShowMailItem has
            // taken a mail, so its negation means "received".
            alive->OnLoadEnded(NotLoadedLine(result, !alive->TakesRecord(),
                                             alive->SourceLine(result.sourceOpenError)));
        });
}

void CPreviewMessageDlg::ShowMailItem(const engine::ItemContentRecord& content) {
    // A second record, or one outside the load, is dropped, and the fields keep the first.
    if (!TakesRecord())
        return;
    MarkShown();
    m_from->setText(IsolatedText(PreviewText(content.strFrom)));
    m_to->setPlainText(IsolatedList(PreviewText(content.strTo)));
    m_subject->setText(IsolatedText(PreviewText(content.strSubject)));
    SetItemTitle(content.strSubject);
    m_cc->setPlainText(IsolatedList(PreviewText(content.strCc)));
    // Without Cc only its label goes; the box keeps its place.
    m_ccLabel->setVisible(!content.strCc.empty());
    BodyArea()->htmlView()->SetResourceFolder(frame().state().m_szTempFolder);
    BodyArea()->ShowMailBody(content);
    engine::PreviewAttachmentList list;
    // Names and files are matched by position, so both lists keep the record's order.
    list.attachmentNames = content.arrAttachmentNames;
    for (const auto& file : content.arrAttachmentPaths)
        list.attachmentFiles.push_back(file.string());
    ShowAttachments(list, true);
}

}  // namespace velmarq::ui
