#include "app/common/start_stop_dlg.h"
#include "app/common/res_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/common/app_identity.h"
#include "app/common/dialog_look.h"
#include "app/common/message_pictures.h"

namespace velmarq::app {
namespace {

// The dialog in dialog units.
constexpr int kDialogWidth = 288;
constexpr int kDialogHeight = 89;

constexpr int kYesText = 232;
constexpr int kNoText = 240;

}  // namespace

QStringList MessageButtonCaptions(bool okOnly, bool yesNoCaptions) {
    if (okOnly)
        return {QStringLiteral("OK")};
    if (yesNoCaptions)
        return {ResText(kYesText), ResText(kNoText)};
    return {QStringLiteral("OK"), QStringLiteral("Cancel")};
}

CStartStopDlg::CStartStopDlg(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
                             QWidget* parent, int defaultAnswer)
    : QDialog(parent), m_bOkOnly(okOnly) {
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    SetWhiteBackground(this);

    const QSize buttonSize = DialogButtonSize(this);
    const int margin = DialogMargin(this);

    auto* textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("messageText"));
    // File names and record texts may hold '<': the message is never read as markup.
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setText(text);
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The picture stands at the top left; a text of one line stands level with its middle.
    auto* top = new QHBoxLayout;
    top->setSpacing(margin);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    const QPixmap picture = MessagePicture(iconKind, side);
    if (!picture.isNull()) {
        auto* pictureLabel = new QLabel(this);
        pictureLabel->setObjectName(QStringLiteral("messagePicture"));
        pictureLabel->setPixmap(picture);
        top->addWidget(pictureLabel, 0, Qt::AlignTop);
        textLabel->setMinimumHeight(side);
    }
    top->addWidget(textLabel, 1);

    auto* row = new QHBoxLayout;
    // The single OK stands in the middle; a pair stands at the right.
    row->addStretch(1);
    for (const QString& caption : MessageButtonCaptions(okOnly, yesNoCaptions)) {
        auto* button = new QPushButton(caption, this);
        button->setAutoDefault(false);
        button->setMinimumSize(buttonSize);
        row->addWidget(button);
        m_buttons.append(button);
    }
    if (okOnly)
        row->addStretch(1);

    // The default button (button 1 unless "no" was asked for) takes Enter wherever the focus is,
    // and starts with the focus, so that Space does not press the other one.
    QPushButton* defaultButton = defaultAnswer == kAnswerNo ? m_buttons.back() : m_buttons.front();
    defaultButton->setDefault(true);
    defaultButton->setFocus();
    connect(m_buttons.front(), &QPushButton::clicked, this, &QDialog::accept);
    if (m_buttons.size() > 1)
        connect(m_buttons.back(), &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(row);

    SetDialogSize(this, kDialogWidth, kDialogHeight);
}

int CStartStopDlg::Ask() {
    exec();
    return m_nAnswer;
}

void CStartStopDlg::done(int result) {
    // Escape, the close box and a close for a job all end as a rejection, so as No.
    if (m_bOkOnly)
        m_nAnswer = kAnswerNone;
    else
        m_nAnswer = result == QDialog::Accepted ? kAnswerYes : kAnswerNo;
    QDialog::done(result);
}

}  // namespace velmarq::app
