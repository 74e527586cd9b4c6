/*
 * Takes one dialog through two states: waiting while a job saves, then finished with a result, an
 * optional link and "OK". Run starts the job and blocks in exec(); the job's end calls
 * ShowFinished, which changes the widgets in place and leaves the closing to the user. RunDoneOnly
 * goes straight to the finished state. m_job, m_bFinished and the job runner together decide
 * whether closing is allowed or has to be asked about.
 */
#include "app/save/save_msg_eml_dlg.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include "app/common/dialog_look.h"
#include "app/common/message_pictures.h"
#include "app/common/message_service.h"
#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/save/save_dialog_parts.h"

namespace velmarq::app {
namespace {

constexpr int kDialogWidth = 257;
constexpr int kDialogHeight = 74;
constexpr int kFolderNotOpened = 20091;
constexpr int kFolderNotFound = 20095;

}  // namespace

// The message service and the job runner are kept by reference and must outlive the dialog. The
// widgets of both states are made here and those of the finished state are hidden, so ShowFinished
// only has to fill and show them.
CSaveMsgEmlDlg::CSaveMsgEmlDlg(IMessageService& messages, JobRunner& jobs, OpenFolderFn openFolder,
                               QWidget* parent)
    : QDialog(parent), m_messages(messages), m_jobs(jobs), m_openFolder(std::move(openFolder)) {
    // Enter and Escape reach the dialog: they do nothing while the mail is saved (no default
    // button shows, and the rejection waits) and answer "OK" once the result shows.
    PrepareSaveDialog(this, true, false);
    auto* layout = SaveDialogColumn(this);
    m_wait = MakeSaveDialogText(QStringLiteral("Please wait while saving message..."), this,
                                QStringLiteral("waitText"));
    m_result = MakeSaveDialogText(QString(), this, QStringLiteral("resultText"));
    layout->addWidget(m_wait);
    layout->addLayout(PictureBesideText(this, kMessageInformation, m_result, &m_picture));
    m_link = new QLabel(QStringLiteral("View saved Message"), this);
    m_link->setObjectName(QStringLiteral("viewSavedMessage"));
    QFont font = m_link->font();
    font.setUnderline(true);
    m_link->setFont(font);
    // The dialog's white look sets the labels' colours: the link's own blue is set over it.
    m_link->setStyleSheet(QStringLiteral("color: #0000ff;"));
    m_link->setCursor(Qt::PointingHandCursor);
    // A QLabel without a link in its text sends no click signal, so the mouse release is caught in
    // eventFilter.
    m_link->installEventFilter(this);
    layout->addWidget(m_link, 0, Qt::AlignLeft);
    layout->addStretch(1);
    m_ok = MakeSaveDialogButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_picture->hide();
    m_result->hide();
    m_link->hide();
    m_ok->hide();
    SetDialogSize(this, kDialogWidth, kDialogHeight);
}

void CSaveMsgEmlDlg::Run(const std::function<std::optional<JobHandle>()>& start) {
    const std::optional<JobHandle> job = start();
    if (!job)
        return;
    // Stored before exec() blocks, so that Escape and the close button can tell that a job runs.
    m_job = *job;
    exec();
}

void CSaveMsgEmlDlg::RunDoneOnly(const SaveResultText& result,
                                 const std::filesystem::path& folder) {
    ShowFinished(result, folder);
    exec();
}

void CSaveMsgEmlDlg::ShowFinished(const SaveResultText& result,
                                  const std::filesystem::path& folder) {
    // Set before the questions are closed: closeEvent may be waiting for an answer and tests this
    // flag when it goes on.
    m_bFinished = true;
    if (m_job)
        m_messages.CloseQuestionsOf(m_job.id);
    m_folder = folder;
    m_wait->hide();
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    m_picture->setPixmap(MessagePicture(result.picture, side));
    m_picture->show();
    m_result->setText(result.text);
    m_result->show();
    m_link->setVisible(result.showLink);
    m_ok->show();
    m_ok->setDefault(true);
    m_ok->setFocus();
    FitHeight();
}

// Without a job, as after RunDoneOnly, this is false and the dialog closes freely.
bool CSaveMsgEmlDlg::JobRuns() const {
    return m_job && !m_bFinished && m_jobs.IsRunning(m_job);
}

void CSaveMsgEmlDlg::OnClickedOpenFolder() {
    // With no folder or no opener there is nothing to show: that counts as Opened, and the dialog
    // just closes.
    const FolderOpening opening =
        m_folder.empty() || !m_openFolder ? FolderOpening::Opened : m_openFolder(m_folder);
    if (opening == FolderOpening::Opened) {
        accept();
        return;
    }
    // With the link gone it cannot be clicked again, which would add the reason to the text a
    // second time.
    m_link->hide();
    const int why = opening == FolderOpening::NotAFolder ? kFolderNotFound : kFolderNotOpened;
    m_result->setText(m_result->text() + QStringLiteral("\n\n") +
                      ResTextWith(why, QString::fromStdString(m_folder.string())));
    FitHeight();
}

void CSaveMsgEmlDlg::FitHeight() {
    // A failure's reason and counts may wrap over more lines than the first size holds: the
    // dialog grows to show all of them.
    layout()->activate();
    // Worked out after the layout is activated, so that the new texts and the widgets now shown or
    // hidden count. The dialog only grows: at height 100 a need of 130 gives 130, and a need of 80
    // changes nothing.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        setFixedHeight(needed);
    update();
}

bool CSaveMsgEmlDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only the left button counts, and it acts on release; returning true keeps the event from the
    // label itself.
    if (watched == m_link && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnClickedOpenFolder();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CSaveMsgEmlDlg::reject() {
    // Escape while the mail is saved: the close button is the way to ask for a stop.
    if (JobRuns())
        return;
    QDialog::reject();
}

void CSaveMsgEmlDlg::closeEvent(QCloseEvent* event) {
    // QDialog's own handler goes through reject(), which closes the dialog because JobRuns() is
    // false there too.
    if (!JobRuns()) {
        QDialog::closeEvent(event);
        return;
    }
    // Ignored before the question is asked, so the dialog stays open whatever the answer is.
    event->ignore();
    if (m_bStopRequested)
        return;
    // The job may end while the question is open. The result is then already showing, and no stop
    // must be noted.
    if (!AskToStopJob(m_messages, m_jobs, m_job) || m_bFinished)
        return;
    m_bStopRequested = true;
    m_wait->setText(StoppingNotice());
}

}  // namespace velmarq::app
