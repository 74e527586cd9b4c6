/*
 * Builds the question before a save and the message after it, both in the same order: title and
 * look, column, picture beside text, a stretch, then the buttons. The question hands its answer to
 * the caller through the recovery state, while the message dialog only shows its text. Both name
 * their default button explicitly, because the shared button maker turns auto-default off.
 */
#include "app/save/save_message_dlgs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/common/app_identity.h"
#include "app/common/dialog_look.h"
#include "app/common/message_pictures.h"
#include "app/filing/recovery_state.h"
#include "app/save/save_dialog_parts.h"

namespace velmarq::app {
namespace {

constexpr int kOversizeWidth = 327;
constexpr int kOversizeHeight = 84;
constexpr int kResultWidth = 292;
constexpr int kResultHeight = 102;

}  // namespace

// The state is held by reference and must outlive the dialog. The window flags leave out the close
// button, and no key filter is installed here, so Enter and Escape reach the dialog.
COversizePSTMsgDlg::COversizePSTMsgDlg(RecoveryState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_state(state) {
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    SetWhiteBackground(this);
    auto* layout = SaveDialogColumn(this);
    auto* text = MakeSaveDialogText(
        QStringLiteral("Size of selected PST file is more than 1.9 GB and version of Microsoft "
                       "Outlook installed on this system is lower than 2003. It is advised to "
                       "install Microsoft Outlook 2003 or higher for proper and complete "
                       "repairing of file."),
        this, QStringLiteral("oversizeText"));
    layout->addLayout(PictureBesideText(this, kMessageQuestion, text));
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_continue = MakeSaveDialogButton(QStringLiteral("Continue"), this);
    m_abort = MakeSaveDialogButton(QStringLiteral("Abort"), this);
    // Enter is "Continue"; Escape reaches "Abort" through the rejection.
    m_continue->setDefault(true);
    row->addWidget(m_continue);
    row->addWidget(m_abort);
    row->addStretch(1);
    layout->addLayout(row);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_abort, &QPushButton::clicked, this, &QDialog::reject);
    SetDialogSize(this, kOversizeWidth, kOversizeHeight);
}

// accept() and reject() both end in done(), so the buttons, Enter and Escape all store the answer
// before exec() returns: Accepted gives true, any other result false.
void COversizePSTMsgDlg::done(int result) {
    m_state.m_bOversizeContinue = result == QDialog::Accepted;
    QDialog::done(result);
}

CPstSaveMsgDlg::CPstSaveMsgDlg(const QString& message, int messageKind, QWidget* parent)
    : QDialog(parent) {
    // A result only to be read: Enter and Escape close it as OK does.
    PrepareSaveDialog(this, false, false);
    auto* layout = SaveDialogColumn(this);
    m_message = MakeSaveDialogText(message, this, QStringLiteral("messageText"));
    layout->addLayout(PictureBesideText(this, messageKind, m_message));
    layout->addStretch(1);
    m_ok = MakeSaveDialogButton(QStringLiteral("OK"), this);
    // Without a default button Enter would do nothing here. Escape needs no line of its own, as
    // QDialog rejects on it.
    m_ok->setDefault(true);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    SetDialogSize(this, kResultWidth, kResultHeight);
}

}  // namespace velmarq::app
