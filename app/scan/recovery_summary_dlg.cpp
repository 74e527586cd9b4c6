/*
 * Builds the closing note of a scan in its constructor: a column of two labels above an OK button.
 * The stopped flag picks the first label's text, a non-zero count of unread items adds a line to
 * it, and the two flags together decide whether the second label shows. hintShown() reads that
 * decision back from the label, so no separate flag has to be kept in step.
 */
#include "app/scan/recovery_summary_dlg.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/common/app_identity.h"
#include "app/common/dialog_look.h"
#include "app/common/res_text.h"

namespace velmarq::app {
namespace {

// The dialog in dialog units.
constexpr int kDialogWidth = 280;
constexpr int kDialogHeight = 75;
constexpr int kStoppedText = 20055;
constexpr int kNotReadText = 20097;

}  // namespace

CRecoverySummaryDlg::CRecoverySummaryDlg(bool advanceScan, bool stopped, std::uint64_t notRead,
                                         QWidget* parent)
    // A title bar without the window menu, the close box or the help button: only OK ends it.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    SetWhiteBackground(this);

    const int margin = DialogMargin(this);

    auto* completed =
        new QLabel(stopped ? ResText(kStoppedText)
                           : QStringLiteral("Scanning of selected PST file completed."),
                   this);
    completed->setObjectName(QStringLiteral("completedText"));
    completed->setWordWrap(true);
    // The count is appended after either text, stopped or completed; with 0 the label keeps its
    // single sentence.
    if (notRead > 0)
        completed->setText(completed->text() + QLatin1Char('\n') +
                           ResTextWith(kNotReadText, QString::number(notRead)));

    m_hint = new QLabel(QStringLiteral("In case, you are unable to view most of your mail items, "
                                       "you may scan the PST file using 'Advance Scan' under "
                                       "'File' menu."),
                        this);
    m_hint->setObjectName(QStringLiteral("advanceScanHint"));
    m_hint->setWordWrap(true);
    // The label is created in every case and merely hidden, so m_hint can be used without a null
    // check, and a hidden label takes no room in the column.
    m_hint->setVisible(!advanceScan && !stopped);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    // Enter presses OK, and Escape ends the dialog as OK does.
    m_okButton->setDefault(true);
    m_okButton->setMinimumSize(DialogButtonSize(this));
    // OK is wired to reject(), so QDialog's result is Rejected after OK as it is after Escape; a
    // caller cannot tell the two apart by it.
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    layout->addWidget(completed);
    layout->addWidget(m_hint);
    layout->addStretch(1);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);

    SetDialogSize(this, kDialogWidth, kDialogHeight);
}

// isHidden() looks at the label's own flag. isVisible() would also be false while the dialog
// itself is not on screen, so it could not answer before the dialog is shown.
bool CRecoverySummaryDlg::hintShown() const {
    return !m_hint->isHidden();
}

}  // namespace velmarq::app
