/*
 * Gives the save dialogs their common look and holds the path by which they ask to stop a job. A
 * dialog is prepared first, then gets its column layout, and is then filled with the labels,
 * buttons and picture rows made here. The widgets take the dialog as parent, so Qt deletes them
 * along with it.
 */
#include "app/save/save_dialog_parts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/common/app_identity.h"
#include "app/common/dialog_key_filter.h"
#include "app/common/dialog_look.h"
#include "app/common/message_pictures.h"
#include "app/common/message_service.h"
#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"

namespace velmarq::app {
namespace {

constexpr int kStopQuestion = 128;
constexpr int kWaitStopping = 246;

}  // namespace

void PrepareSaveDialog(QDialog* dialog, bool closeBox, bool keysFiltered) {
    // CustomizeWindowHint switches off the default title bar hints, so the close button shows only
    // when it is added here. setWindowFlags hides a visible widget, so this belongs before the
    // dialog is shown.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setWindowTitle(QString::fromUtf8(kProgramTitle));
    SetWhiteBackground(dialog);
    if (keysFiltered)
        DialogKeyFilter::Install(dialog, FilteredKeys::EnterEscape);
}

QVBoxLayout* SaveDialogColumn(QDialog* dialog) {
    const int margin = DialogMargin(dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    return layout;
}

bool AskToStopJob(IMessageService& messages, JobRunner& jobs, JobHandle job) {
    // A job that has already ended is not asked about.
    if (!jobs.IsRunning(job))
        return false;
    const int answer = messages.ask(ResText(kStopQuestion), kMessageQuestion, false, false, job.id);
    // A job that ended meanwhile closed its question as No; a late OK would set nothing anyway.
    return answer == kAnswerYes && jobs.RequestStop(job);
}

QString StoppingNotice() {
    return ResText(kWaitStopping);
}

QPushButton* MakeSaveDialogButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // that was not made the default.
    button->setAutoDefault(false);
    button->setMinimumSize(DialogButtonSize(parent));
    return button;
}

QLabel* MakeSaveDialogText(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Paths, subjects and folder names may hold '<': never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

QBoxLayout* PictureBesideText(QWidget* parent, int messageKind, QLabel* text, QLabel** pictureOut) {
    // The row has no parent yet: the caller must add it to the dialog's layout, which then owns
    // it.
    auto* row = new QHBoxLayout;
    row->setSpacing(DialogMargin(parent));
    const int side = parent->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    auto* picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("messagePicture"));
    picture->setPixmap(MessagePicture(messageKind, side));
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    // A QLabel centres its text vertically by default, so a single line made as tall as the
    // picture sits level with the picture's middle.
    text->setMinimumHeight(side);
    if (pictureOut)
        *pictureOut = picture;
    return row;
}

}  // namespace velmarq::app
