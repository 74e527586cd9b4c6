/*
 * Builds the wizard's pages and ties the check and download pages to the update agent. Each of
 * these two starts a single-shot timer in initializePage; when it fires, the page connects to the
 * agent's signals and starts the request, and the result comes back through the event loop into
 * the labels and into isComplete, which governs Next or Finish. The download page also shares the
 * busy and aborted flags of UpdaterState with its job. An abort must raise the aborted flag before
 * it calls the agent, so that the job drops the report that follows.
 */
#include "update/update_pages.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWizard>

#include <limits>

#include "app/common/dialog_look.h"
#include "app/common/heading_font.h"
#include "app/common/message_service.h"
#include "app/common/res_text.h"
#include "app/jobs/busy_indicator.h"
#include "app/shell/web_links.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::update {
namespace {

using app::ResText;

const QColor kPanelColour(255, 226, 166);
constexpr const char* kDownloadFailedTitle = "The download failed";
constexpr const char* kCheckEndedTitle = "The check for updates is complete";
constexpr const char* kCheckFailedTitle = "The check for updates failed";

// The panel at the left of every page: the side text on light orange over the wizard's picture.
QWidget* MakeSidePanel(QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QLabel(ResText(20168), column);
    panel->setObjectName(QStringLiteral("sidePanel"));
    // The heading's narrow face: the side text fits the panel.
    QFont side = app::HeadingFont();
    // This needs a heading font sized in pixels: Qt gives -1 as the pixel size of a font set in
    // points. A heading of 20 pixels gives 15 here.
    side.setPixelSize(side.pixelSize() * 3 / 4);
    panel->setFont(side);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setAutoFillBackground(true);
    // The selector names this one label, so the colours do not spread to other widgets.
    panel->setStyleSheet(QStringLiteral("QLabel#sidePanel { background: %1; color: black; }")
                             .arg(kPanelColour.name()));
    panel->setMinimumHeight(app::DialogUnitsToPixels(100, 95, parent).height());
    auto* picture = new QLabel(column);
    picture->setObjectName(QStringLiteral("sidePicture"));
    const QPixmap image = res::Image(res::kUpdateWizardImage);
    const QSize size = app::DialogUnitsToPixels(99, 102, parent);
    picture->setPixmap(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(panel);
    layout->addWidget(picture, 1);
    // Only the width of the converted size is used, so the column is equally wide on every page
    // while its height follows the wizard.
    column->setFixedWidth(app::DialogUnitsToPixels(100, 0, parent).width());
    return column;
}

constexpr QWizard::WizardButton kBack = QWizard::BackButton;

}  // namespace

CUpdatePageBase::CUpdatePageBase(int titleText, QWidget* parent) : QWizardPage(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(MakeSidePanel(this));
    // The layout is made without a parent; addLayout below hands it to the page's layout, which
    // then owns it.
    m_body = new QVBoxLayout;
    m_title = new QLabel(ResText(titleText), this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setFont(app::HeadingFont());
    m_title->setWordWrap(true);
    m_body->addWidget(m_title);
    m_body->addSpacing(app::DialogMargin(this));
    layout->addLayout(m_body, 1);
    app::SetWhiteBackground(this);
}

// Texts stand on the page in the order of the calls, since each one is appended to the body.
QLabel* CUpdatePageBase::AddText(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    m_body->addWidget(label);
    return label;
}

CUpdateStartPage::CUpdateStartPage(QWidget* parent) : CUpdatePageBase(20169, parent) {
    for (int text : {20170, 20171, 20172})
        AddText(ResText(text));
    body()->addStretch(1);
}

CUpdateProcessPage::CUpdateProcessPage(const UpdatePageContext& context, QWidget* parent)
    : CUpdatePageBase(20173, parent), m_context(context) {
    m_busy = new app::CBusyIndicator(this);
    body()->addWidget(m_busy, 0, Qt::AlignLeft);
    m_status = AddText(ResText(161));
    m_status->setObjectName(QStringLiteral("checkStatus"));
    m_note = AddText(ResText(20174));
    // The href is a mere marker that makes the text clickable. QLabel reports the click by
    // linkActivated, and the address that opens is taken from the context. The caption is escaped
    // because the label reads it as rich text.
    m_link = new QLabel(QStringLiteral("<a href=\"upgrade\" style=\"color:#0000ff\">%1</a>")
                            .arg(ResText(20175).toHtmlEscaped()),
                        this);
    m_link->setObjectName(QStringLiteral("upgradeLink"));
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_link->setCursor(Qt::PointingHandCursor);
    connect(m_link, &QLabel::linkActivated, this, [this] { OnClickedUpgradeLink(); });
    body()->addWidget(m_link, 0, Qt::AlignLeft);
    body()->addStretch(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { RunCheck(); });
}

CUpdateProcessPage::~CUpdateProcessPage() {
    // A check left running has nobody to report to.
    if (m_result < 0 && m_context.agent.checking())
        m_context.agent.Abort();
}

// QWizard calls this whenever the page is entered by Next, so it must undo what an earlier visit
// left: the old result, the heading, the note and the link. While m_result is -1, isComplete holds
// Next off.
void CUpdateProcessPage::initializePage() {
    m_result = -1;
    title()->setText(ResText(20173));
    m_status->setText(ResText(161));
    m_note->hide();
    m_link->hide();
    m_busy->Start();
    m_timer.start(m_context.startDelayMs);
    // The wizard sets its buttons after this: Back is held off once it has.
    QTimer::singleShot(0, this, [this] {
        // With a short delay the check may have ended before this runs, and Back must then stay
        // enabled. wizard() is null for a page that stands in no wizard.
        if (m_result < 0 && wizard())
            wizard()->button(kBack)->setEnabled(false);
    });
}

// QWizard calls this when the user goes back. The timer stops first, so no check starts later for
// a page that was left, and the connection goes before Abort, so nothing sent during that call
// reaches the page.
void CUpdateProcessPage::cleanupPage() {
    m_timer.stop();
    disconnect(m_checkEnd);
    if (m_result < 0 && m_context.agent.checking())
        m_context.agent.Abort();
    m_busy->Stop();
}

bool CUpdateProcessPage::isComplete() const {
    // Next leads to the download, so it opens just for the two results that offer one. A new major
    // version alone leaves it off and is reached by the link.
    return m_result == UPDATE_CHECK_NEWER || m_result == UPDATE_CHECK_NEWER_AND_MAJOR;
}

void CUpdateProcessPage::RunCheck() {
    // Dropping the old connection keeps a repeated check from being reported twice. The new one is
    // made before the check starts, so that even a result sent from within CheckForUpdate is
    // heard.
    disconnect(m_checkEnd);
    m_checkEnd = connect(&m_context.agent, &CAutoUpdater::checkFinished, this,
                         [this](int result) { OnCheckFinished(result); });
    m_context.agent.CheckForUpdate();
}

void CUpdateProcessPage::OnCheckFinished(int result) {
    disconnect(m_checkEnd);
    m_busy->Stop();
    switch (result) {
        case UPDATE_CHECK_NEWER:
        case UPDATE_CHECK_NEWER_AND_MAJOR:
            m_status->setText(NewUpdateText(m_context.agent.m_szNewVersion));
            break;
        case UPDATE_CHECK_NEW_MAJOR:
            m_status->setText(ResText(160));
            break;
        case UPDATE_CHECK_CURRENT:
            m_status->setText(ResText(163));
            break;
        case UPDATE_CHECK_BAD_LIST: {
            // The agent's reason is preferred because it is more exact, for example that the list
            // names a file the updater does not accept; the general text stands in when there is
            // none.
            const QString why = m_context.agent.failureText();
            m_status->setText(why.isEmpty() ? ResText(20150) : why);
            break;
        }
        case UPDATE_CHECK_NO_VERSION:
            m_status->setText(ResText(20151));
            break;
        // Results without a case of their own end here and are shown as a failed check.
        default: {
            const QString why = m_context.agent.failureText();
            m_status->setText(why.isEmpty() ? ResText(172) : why);
            break;
        }
    }
    // Being up to date also counts as a completed check. A result such as UPDATE_CHECK_NO_VERSION
    // does not, and gets the failure heading.
    const bool found = result == UPDATE_CHECK_NEWER || result == UPDATE_CHECK_NEW_MAJOR ||
                       result == UPDATE_CHECK_NEWER_AND_MAJOR || result == UPDATE_CHECK_CURRENT;
    // The heading no longer reads as if the check still ran.
    title()->setText(QString::fromLatin1(found ? kCheckEndedTitle : kCheckFailedTitle));
    const bool major = result == UPDATE_CHECK_NEW_MAJOR || result == UPDATE_CHECK_NEWER_AND_MAJOR;
    m_note->setVisible(major);
    // A link with no address to open is not offered.
    m_link->setVisible(major && app::IsWebLink(m_context.upgradePage.toStdString()));
    // Must be stored before completeChanged is sent, because the wizard answers that signal by
    // calling isComplete, which reads it.
    m_result = result;
    // The wizard sets Next from isComplete and gives Back again.
    emit completeChanged();
}

void CUpdateProcessPage::OnClickedUpgradeLink() {
    app::OpenWebLink(m_context.upgradePage.toStdString(), m_context.openUrl);
}

// The page becomes the QObject parent, which ties the job's life to it. Despite the name no thread
// is started: the work runs on the page's event loop.
CUpdateThread::CUpdateThread(CUpdateFinalPage& page, const UpdatePageContext& context)
    : QObject(&page), m_page(page), m_context(context) {}

void CUpdateThread::Run() {
    CAutoUpdater& agent = m_context.agent;
    connect(
        &agent, &CAutoUpdater::downloadStatus, this,
        [this](const QString& status, const QString& source) { m_page.OnStatus(status, source); });
    connect(&agent, &CAutoUpdater::downloadProgress, this,
            [this](const DownloadProgress& progress) { m_page.OnProgress(progress); });
    connect(&agent, &CAutoUpdater::downloadFinished, this, [this](int result) {
        // Every run makes a new job, and an old one lives on until the page goes. Were its
        // connections kept, a second download would be reported to the page by both jobs.
        disconnect(&m_context.agent, nullptr, this, nullptr);
        // The user abandoned it: the wizard is closing and hears nothing more.
        if (m_context.state.m_bUpdateAborted)
            return;
        m_context.state.m_bUpdateBusy = false;
        m_page.OnDownloadEnded(result);
    });
    // The flags are set before the download starts. If it ended within DownloadUpdate, setting
    // them afterwards would leave m_bUpdateBusy true with nothing running.
    m_context.state.m_bUpdateAborted = false;
    m_context.state.m_bUpdateBusy = true;
    agent.DownloadUpdate();
}

CUpdateFinalPage::CUpdateFinalPage(const UpdatePageContext& context, QWidget* parent)
    : CUpdatePageBase(20176, parent), m_context(context) {
    m_status = AddText(ResText(20177));
    m_status->setObjectName(QStringLiteral("downloadStatus"));
    m_source = AddText(QString());
    m_source->setObjectName(QStringLiteral("downloadSource"));
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    body()->addWidget(m_progress);
    // `value` is a reference to the member pointer, so the call both builds the row and fills
    // m_elapsed or m_rate.
    const auto row = [this](int caption, QLabel*& value, const char* name) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(ResText(caption), this));
        value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setWordWrap(true);
        line->addWidget(value, 1);
        body()->addLayout(line);
    };
    row(20178, m_elapsed, "elapsedText");
    row(20179, m_rate, "rateText");
    body()->addStretch(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_thread = new CUpdateThread(*this, m_context);
        m_thread->Run();
    });
}

CUpdateFinalPage::~CUpdateFinalPage() {
    if (m_context.state.m_bUpdateBusy && m_context.agent.downloading()) {
        // The flag goes up before Abort: the job is a child and still alive here, and if the end
        // is reported during the call it returns without touching a page that is being destroyed.
        m_context.state.m_bUpdateAborted = true;
        m_context.state.m_bUpdateBusy = false;
        m_context.agent.Abort();
    }
}

// Brings back the source line and the bar, which a failed download hides, and clears the path, so
// that an earlier success cannot enable Finish for this run.
void CUpdateFinalPage::initializePage() {
    title()->setText(ResText(20176));
    m_ended = false;
    m_verifiedPath.clear();
    m_status->setText(ResText(20177));
    m_source->clear();
    m_source->show();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->show();
    m_timer.start(m_context.startDelayMs);
}

bool CUpdateFinalPage::isComplete() const {
    // Finish hands over a verified download; after a failure only Cancel closes.
    return m_ended && !m_verifiedPath.isEmpty();
}

bool CUpdateFinalPage::OnQueryCancel() {
    // Before the start timer fires and after the download has ended the flag is false, and the
    // wizard closes without a question.
    if (!m_context.state.m_bUpdateBusy)
        return true;
    if (m_context.messages.ask(ResText(176), 2, false, false) != app::kAnswerYes)
        return false;
    // As in the destructor, the flag must precede Abort. The job then skips clearing
    // m_bUpdateBusy, which is why it is cleared here.
    m_context.state.m_bUpdateAborted = true;
    m_context.state.m_bUpdateBusy = false;
    m_context.agent.Abort();
    return true;
}

void CUpdateFinalPage::OnStatus(const QString& status, const QString& source) {
    m_status->setText(status);
    // An empty source means no change: the text of an earlier report stays.
    if (!source.isEmpty())
        m_source->setText(source);
}

void CUpdateFinalPage::OnProgress(const DownloadProgress& progress) {
    if (progress.length > 0) {
        // A length beyond the bar's range is shown scaled down.
        const qint64 scale = progress.length / std::numeric_limits<int>::max() + 1;
        // QProgressBar counts in int. A length of 3000000000 gives 3000000000 / 2147483647 + 1 =
        // 2, so the bar runs to 1500000000; a length below the int maximum gives a scale of 1. The
        // smaller of received and length is used, so surplus bytes cannot push the value past the
        // end.
        m_progress->setRange(0, static_cast<int>(progress.length / scale));
        m_progress->setValue(
            static_cast<int>(std::min(progress.received, progress.length) / scale));
    } else {
        // A range of 0 to 0 makes QProgressBar show a moving busy bar, for a length that is
        // unknown or 0.
        m_progress->setRange(0, 0);
    }
    m_elapsed->setText(ElapsedText(progress.elapsedSeconds, progress.received, progress.length));
    m_rate->setText(RateText(progress.received, progress.rateDivisor));
}

void CUpdateFinalPage::OnDownloadEnded(int result) {
    m_ended = true;
    if (result == UPDATE_DOWNLOAD_OK) {
        // The path comes from the shared state, so it must be there before the end is reported. It
        // is copied ahead of completeChanged because isComplete needs both it and m_ended.
        m_verifiedPath = m_context.state.m_strInstallerPath;
        // The new range also ends the busy bar of a download without a length, and shows it full.
        m_progress->setRange(0, 1);
        m_progress->setValue(1);
        m_status->setText(ResText(169));
    }
    emit completeChanged();
    if (result == UPDATE_DOWNLOAD_OK)
        return;
    const QString why = m_context.agent.failureText();
    // A wrong checksum has its own sentence and takes precedence over the agent's reason; without
    // either, the general text is used.
    const QString text = result == UPDATE_DOWNLOAD_BAD_CHECKSUM ? ResText(20152)
                         : why.isEmpty()                        ? ResText(172)
                                                                : why;
    // The page no longer reads as if the download ran.
    title()->setText(QString::fromLatin1(kDownloadFailedTitle));
    // The label keeps the sentence after the message box is closed. The box is bound to the page
    // by its timer, so it does not appear if the page goes first.
    m_status->setText(text);
    // An empty bar under the failure read as a field left to fill in: neither stays.
    m_source->clear();
    m_source->hide();
    m_progress->hide();
    // Asked once the network's report has returned, never inside it.
    QTimer::singleShot(0, this, [this, text] { m_context.messages.ask(text, 2, true, false); });
}

}  // namespace velmarq::update
