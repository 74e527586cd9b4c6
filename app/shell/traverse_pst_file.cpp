/*
 * Lets the user pick a mailbox file, detects its layout, reads it in a background job and leaves
 * the path, kind and index in the frame's RecoveryState. Paths from the chooser or the search pass
 * through SetSourceFile, which checks them and enables Start. StartScan waits for the detection,
 * then StartReadPass starts the job, whose reports come back through the Scan methods and whose
 * end comes to OnReadPassEnded. m_pProgressThread has a value while a pass runs, and the closing
 * paths test it before they let the dialog go. m_bStartMode decides what a press of the button
 * does and, at the pass's end, whether the dialog stays open.
 */
#include "app/shell/traverse_pst_file.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>

#include "app/common/current_time_text.h"
#include "app/common/dialog_key_filter.h"
#include "app/common/dialog_look.h"
#include "app/common/res_text.h"
#include "app/common/size_and_time_texts.h"
#include "app/common/start_stop_dlg.h"
#include "app/save/save_result_text.h"
#include "app/scan/detect_file_dlg.h"
#include "app/scan/find_pst_dlg.h"
#include "app/scan/read_pass.h"
#include "app/shell/help_window.h"
#include "app/shell/main_frame.h"
#include "platform/source_file.h"
#include "res/help_page.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::app {
namespace {

// The texts of the dialog's own controls.
constexpr const char* kSelectLabel = "Select Outlook Mailbox (PST) :";
constexpr const char* kImportLink = "import";
// The leading blanks make the gap after the link, as the row that holds both labels has no
// spacing.
constexpr const char* kImportTail = "  the repaired file in your MS Outlook.";

constexpr int kStatusText = 201;
constexpr int kOverallProgressText = 227;
constexpr int kStartText = 209;
constexpr int kStopText = 237;
constexpr int kStopQuestion = 128;
constexpr int kNotPstText = 121;
constexpr int kRepairedWord = 374;

// With 0 for disabled no second picture is added, and Qt derives the greyed one from the normal
// picture.
QIcon ButtonIcon(int normal, int disabled) {
    QIcon icon(res::Image(normal));
    if (disabled)
        icon.addPixmap(res::Image(disabled), QIcon::Disabled);
    return icon;
}

constexpr int kPstFilterText = 179;
constexpr int kMailboxFilterText = 20093;
constexpr int kOstFilterText = 20058;
constexpr int kAllFilesFilterText = 20059;
constexpr int kNotTakenText = 20060;
constexpr int kNotTakenBecauseText = 20081;

// Why the path cannot be the source, when it names a FIFO, a device or a socket; none for a
// regular file, or for one that cannot be opened at all or a folder (Start says why). Opened as
// the scan opens it, without waiting on a FIFO.
std::optional<std::string> NotARegularFile(const std::string& path) {
    platform::SourceFile file;
    // Any error but EINVAL gives no reason here, so a missing file (ENOENT) is still accepted as
    // the source.
    if (file.open(path) || file.openError() != EINVAL)
        return std::nullopt;
    return platform::SourceFile::openErrorText(EINVAL);
}

}  // namespace

QStringList SourceFileNameFilters() {
    // Each filter shows its name as it stands and matches its extension in any case (on Linux
    // "*.PST" alone would hide "a.pst"): the pattern in the last brackets is the one used, and
    // is not shown. The first, chosen at the start, shows both kinds of mailbox file.
    const QString pst = QStringLiteral("*.[pP][sS][tT]");
    const QString ost = QStringLiteral("*.[oO][sS][tT]");
    // One bracket may hold several patterns with a blank between them: this one ends in
    // "(*.[pP][sS][tT] *.[oO][sS][tT])".
    return {ResText(kMailboxFilterText) + QStringLiteral(" (%1 %2)").arg(pst, ost),
            ResText(kPstFilterText) + QStringLiteral(" (%1)").arg(pst),
            ResText(kOstFilterText) + QStringLiteral(" (%1)").arg(ost),
            ResText(kAllFilesFilterText) + QStringLiteral(" (*)")};
}

QString ChooseSourceFileWithDialog(QWidget* parent) {
    // The folder of the file chosen last, else the home folder: never the process's working
    // folder, which means nothing to the user.
    static QString lastFolder;
    // The empty test is needed because QDir takes an empty path for the working folder, which
    // exists. The exists test covers a folder removed or unmounted since the last choice.
    const QString start =
        !lastFolder.isEmpty() && QDir(lastFolder).exists() ? lastFolder : QDir::homePath();
    QFileDialog dialog(parent, ResText(118), start);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(SourceFileNameFilters());
    // The empty test also protects constFirst below, which needs a list with at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    // Set only after a file was accepted, so a cancelled dialog leaves the remembered folder
    // alone. "/x/y.pst" stores "/x".
    lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

std::optional<SourceFileNames> SourceFileNamesOf(const std::string& path,
                                                 const std::string& repairedWord) {
    // On a shorter path size() - 4 would wrap round to a huge number and substr would throw. A
    // path of exactly ".pst" passes and gives an empty base name.
    if (path.size() < 4)
        return std::nullopt;
    std::string extension = path.substr(path.size() - 4);
    // Only the ASCII letters of the copied ending are lowered, whatever the locale: "/x/A.PsT" is
    // compared as ".pst", while the base name keeps its "A".
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // An offline store has the same layouts: it is read as a mailbox, and saved as one.
    if (extension != ".pst" && extension != ".ost")
        return std::nullopt;
    const std::string withoutExtension = path.substr(0, path.size() - 4);
    const auto slash = withoutExtension.rfind('/');
    SourceFileNames names;
    names.baseName =
        slash == std::string::npos ? withoutExtension : withoutExtension.substr(slash + 1);
    // The result lies in the source's folder and ends in ".pst" for both kinds: with the word
    // "Repaired", "/x/A.OST" gives "/x/A Repaired.pst".
    names.outputPath = withoutExtension + " " + repairedWord + ".pst";
    return names;
}

// An empty chooser is replaced by the file dialog here, while an empty finder is kept and tested
// at each search. m_stop gets a token at once, so the destructor can use it even if no pass was
// ever started.
CTraversePstFile::CTraversePstFile(CMainFrame& frame, SourceFileChooser chooseFile,
                                   SourceFileFinder findFile)
    : QDialog(frame.window()),
      m_frame(frame),
      m_chooseFile(chooseFile ? std::move(chooseFile)
                              : SourceFileChooser(ChooseSourceFileWithDialog)),
      m_findFile(std::move(findFile)),
      m_stop(std::make_shared<platform::StopToken>()) {
    setWindowTitle(ResText(118));
    setModal(true);

    m_selectLabel = new QLabel(QString::fromLatin1(kSelectLabel), this);
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setReadOnly(true);
    m_selectButton = new QPushButton(ResText(478), this);
    m_selectButton->setToolTip(ResText(478));
    m_findButton = new QPushButton(ResText(479), this);
    m_findButton->setToolTip(ResText(479));

    m_heading = new QLabel(this);
    QFont headingFont(QStringLiteral("DejaVu Sans"));
    headingFont.setPixelSize(20);
    headingFont.setBold(true);
    headingFont.setItalic(true);
    headingFont.setUnderline(true);
    m_heading->setFont(headingFont);
    m_heading->setWordWrap(true);
    m_line1173 = new QLabel(this);
    m_line1174 = new QLabel(this);
    m_line1176 = new QLabel(this);
    m_line1176->setWordWrap(true);
    m_link1178 = new QLabel(this);
    // The href only makes the text a link. A click raises linkActivated, and the handler below
    // opens its topic without reading the address.
    m_link1178->setText(QStringLiteral("<a href=\"help\" style=\"color:#0000ff\">%1</a>")
                            .arg(QString::fromLatin1(kImportLink)));
    m_link1178->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_link1178->setCursor(Qt::PointingHandCursor);
    connect(m_link1178, &QLabel::linkActivated, this,
            [this] { ShowHelpTopic(this, res::kHelpImportTopic); });
    m_line1177 = new QLabel(QString::fromLatin1(kImportTail), this);

    m_status1045 = new QLabel(this);
    m_status1058 = new QLabel(this);
    m_bar1025 = new QProgressBar(this);
    m_bar1052 = new QProgressBar(this);
    for (QProgressBar* bar : {m_bar1025, m_bar1052}) {
        bar->setTextVisible(false);
        // A starting range only: ScanRange replaces it when a pass reports its own.
        bar->setRange(0, 100);
        bar->setValue(0);
        // Dark blue, as the scan's bars have always been.
        bar->setStyleSheet(QStringLiteral(
            "QProgressBar { border: 1px solid #8c8c8c; background: white; height: 16px; }"
            "QProgressBar::chunk { background: #0000a0; }"));
    }
    m_startButton = new QPushButton(this);
    m_startButton->setToolTip(ResText(480));
    m_startButton->setIconSize(QSize(24, 24));
    // Without this attribute Qt would not send the hover events that eventFilter uses to change
    // the picture.
    m_startButton->setAttribute(Qt::WA_Hover);
    m_startButton->installEventFilter(this);

    auto* top = new QGridLayout;
    top->addWidget(m_selectLabel, 0, 0, 1, 3);
    top->addWidget(m_pathEdit, 1, 0);
    top->addWidget(m_selectButton, 1, 1);
    top->addWidget(m_findButton, 1, 2);
    top->setColumnStretch(0, 1);

    auto* linkLine = new QHBoxLayout;
    linkLine->setSpacing(0);
    linkLine->addWidget(m_line1173);
    linkLine->addWidget(m_link1178);
    linkLine->addWidget(m_line1177);
    linkLine->addStretch(1);

    auto* progress = new QGridLayout;
    progress->addWidget(m_status1045, 0, 0);
    progress->addWidget(m_bar1025, 1, 0);
    progress->addWidget(m_status1058, 2, 0);
    progress->addWidget(m_bar1052, 3, 0);
    progress->addWidget(m_startButton, 1, 1, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    progress->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    const int margin = DialogMargin(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addLayout(top);
    layout->addSpacing(margin);
    layout->addWidget(m_heading);
    layout->addLayout(linkLine);
    layout->addWidget(m_line1174);
    layout->addWidget(m_line1176);
    layout->addStretch(1);
    layout->addLayout(progress);

    connect(m_selectButton, &QPushButton::clicked, this, [this] { OnBnClickedSelectFile(); });
    connect(m_findButton, &QPushButton::clicked, this, [this] { OnBnClickedFindFile(); });
    connect(m_startButton, &QPushButton::clicked, this, [this] { OnBnClickedStart(); });

    SetWhiteBackground(this);
    SetDialogSize(this, 429, 198);
    DialogKeyFilter::Install(this, FilteredKeys::EnterEscapeSpace);

    // The dialog's start.
    RecoveryState& state = m_frame.state();
    state.m_bReadPassActive = false;
    SetStatusTexts();
    ShowInstructions();
    SetStartLook(true);
    // Off until SetSourceFile accepts a path. The automatic start below is not held up by this, as
    // it calls the click handler directly.
    m_startButton->setEnabled(false);
    if (state.m_bAdvanceScan && state.m_bEnableAdvanceScan) {
        // The "Advance Scan" rescans the last file by itself, once the dialog shows.
        m_bAutoStart = true;
        state.m_bReadPassStarted = true;
        m_bFileChosen = true;
        m_pathEdit->setText(QString::fromStdString(state.m_strSourcePath.string()));
        // Queued, so the scan starts from the event loop after the constructor has returned. Qt
        // drops the call if the dialog is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_bStartMode = true;
                OnBnClickedStart();
            },
            Qt::QueuedConnection);
    }
}

CTraversePstFile::~CTraversePstFile() {
    // The job shares ownership of the token, so a pass that outlives the dialog can still see the
    // request.
    m_stop->requestStop();
}

void CTraversePstFile::SetStatusTexts() {
    m_status1045->setText(ResText(kStatusText));
    m_status1058->setText(ResText(kStatusText));
}

// Counterpart of ShowRepairNotes: both fill the heading and m_line1173, and each hides what only
// the other shows. A label added to one of them needs the opposite call in the other.
void CTraversePstFile::ShowInstructions() {
    m_heading->setText(ResText(125));
    m_line1173->setText(ResText(132));
    m_line1174->setText(ResText(134));
    m_line1174->show();
    m_line1176->hide();
    m_link1178->hide();
    m_line1177->hide();
}

void CTraversePstFile::ShowRepairNotes() {
    m_heading->setText(ResText(138));
    m_line1173->setText(ResText(135));
    m_line1174->hide();
    m_line1176->setText(ResText(484) + QStringLiteral("\n\n") + ResText(127));
    m_line1176->show();
    m_link1178->show();
    m_line1177->show();
}

// Changes the look and not the action, which follows m_bStartMode. The two can differ: during the
// detection the button shows Stop while m_bStartMode is still true, and after a confirmed close it
// shows Start while the mode is still false.
void CTraversePstFile::SetStartLook(bool start) {
    m_bStartLook = start;
    ShowButtonLook();
}

void CTraversePstFile::ShowButtonLook() {
    // Start has a picture for each of normal, under the pointer and disabled; Stop for the first
    // two only.
    const int normal = m_bStartLook ? res::kStartButtonImage : res::kStopButtonImage;
    const int hot = m_bStartLook ? res::kStartButtonHotImage : res::kStopButtonHotImage;
    m_startButton->setText(ResText(m_bStartLook ? kStartText : kStopText));
    m_startButton->setIcon(
        ButtonIcon(m_bButtonHot ? hot : normal, m_bStartLook ? res::kStartButtonDisabledImage : 0));
}

bool CTraversePstFile::eventFilter(QObject* watched, QEvent* event) {
    // The button's hot picture while the pointer is over it.
    if (watched == m_startButton &&
        (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)) {
        m_bButtonHot = event->type() == QEvent::HoverEnter;
        ShowButtonLook();
    }
    // The event is passed on rather than swallowed, so the button still does its own hover
    // handling.
    return QDialog::eventFilter(watched, event);
}

void CTraversePstFile::OnBnClickedSelectFile() {
    const QString path = m_chooseFile(this);
    if (!path.isEmpty())
        SetSourceFile(path);
}

void CTraversePstFile::OnBnClickedFindFile() {
    if (m_findFile) {
        if (const auto found = m_findFile(this))
            SetSourceFile(*found);
        // Leaves even when nothing was found, so that the built-in search does not open after a
        // cancelled finder.
        return;
    }
    FindPstDlgOptions options;
    options.messages = &m_frame.messages();
    CFindPstDlg search(this, options);
    if (search.exec() == QDialog::Accepted && !search.chosenPath().isEmpty())
        SetSourceFile(search.chosenPath());
}

// Both checks come before the path, the names and the edit field are changed, so a refused file
// leaves the earlier choice and the state of Start as they were.
void CTraversePstFile::SetSourceFile(const QString& path) {
    m_bConfirmClose = true;
    RecoveryState& state = m_frame.state();
    // The word is cut before it goes into the output name: a text of 12 characters contributes its
    // first 10.
    state.m_szRepairedWord = ResText(kRepairedWord).left(10).toStdString();
    const std::string chosen = path.toStdString();
    const auto names = SourceFileNamesOf(chosen, state.m_szRepairedWord);
    if (!names) {
        // Nothing changes, but the user learns why the path was not taken.
        m_frame.messages().ask(ResTextWith(kNotTakenText, path), 3, true, false);
        return;
    }
    if (const auto why = NotARegularFile(chosen)) {
        m_frame.messages().ask(
            FillPlaceholders(ResText(kNotTakenBecauseText), {path, QString::fromStdString(*why)}),
            3, true, false);
        return;
    }
    state.m_strSourcePath = chosen;
    m_bFileChosen = true;
    m_pathEdit->setText(path);
    state.m_strSourceBaseName = names->baseName;
    state.m_strOutputPath = names->outputPath;
    // Also brings Start back after a failed detection, which leaves it disabled.
    m_startButton->setEnabled(true);
}

// A press does nothing when the dialog is out of start mode and no pass runs, as between the end
// of a pass and the closing of the dialog.
void CTraversePstFile::OnBnClickedStart() {
    if (m_bStartMode)
        StartScan();
    else if (m_pProgressThread)
        StopScan();
}

void CTraversePstFile::StartScan() {
    RecoveryState& state = m_frame.state();
    SetStartLook(false);
    state.m_bReadPassStarted = true;
    m_frame.ResetSessionState();
    m_frame.SwitchView(0);
    m_frame.ActivateNavigationTab(0);
    // A start by hand drops the "Advance Scan" mode. m_bAutoStart is set in the constructor and
    // not cleared, so a dialog opened for the rescan keeps the mode at later starts too.
    if (!m_bAutoStart)
        state.m_bAdvanceScan = false;
    if (state.m_bAdvanceScan)
        m_pathEdit->setText(QString::fromStdString(state.m_strSourcePath.string()));
    LogSourceFile();
    ShowRepairNotes();

    state.m_bReadPassActive = true;
    m_startButton->setEnabled(false);
    m_selectButton->setEnabled(false);
    // Detection and read pass both use this copy, so they work on the same file even if the
    // state's path changes in between.
    m_strSourcePath = state.m_strSourcePath.string();
    m_status1058->setText(ResText(kOverallProgressText));
    m_bDetectStopped = false;
    m_bReadPassStopped = false;

    CDetectFile detection(m_frame.jobs(), m_frame.messages(), m_strSourcePath, this);
    detection.onStopConfirmed = [this] { m_status1058->setText(ResText(kStatusText)); };
    detection.wrapObserver = m_frame.options().wrapDetectionObserver;
    const CDetectFile::Result detected = detection.Run();
    m_nDetectedKind = detected.kind;
    m_bDetectStopped = detected.stopped;
    state.m_bUnicode4kPages = detected.unicode4kPages;

    // Kind 0 stands for a stop by the user, a failed open or read, or a layout that was not
    // recognised. After a stop the same file can be started again at once: m_bStartMode is still
    // true, because no pass had begun.
    if (m_nDetectedKind == 0) {
        SetStartLook(true);
        m_selectButton->setEnabled(true);
        m_selectLabel->setEnabled(true);
        state.m_bReadPassActive = false;
        if (m_bDetectStopped) {
            m_startButton->setEnabled(true);
            m_bDetectStopped = false;
        } else {
            // The button stays off until another file is taken. A file that could not be opened
            // or read has had its own message.
            if (!detected.openFailed && !detected.readFailed)
                m_frame.messages().ask(ResText(kNotPstText), 4, true, false);
            SetStatusTexts();
            ShowInstructions();
        }
        return;
    }
    // The button has shown Stop since the top of this method and can be pressed again now that a
    // pass is about to run.
    m_startButton->setEnabled(true);
    state.m_nPstKind = m_nDetectedKind;
    state.m_bSingleItemMode = false;
    m_findButton->setEnabled(false);
    StartReadPass();
}

void CTraversePstFile::StartReadPass() {
    const RecoveryState& state = m_frame.state();
    ReadPassInput input{m_strSourcePath, state.m_nPstKind, state.m_bUnicode4kPages,
                        state.m_bAdvanceScan};
    // Each pass has its own token, so a stop asked of an earlier pass cannot end this one.
    m_stop = std::make_shared<platform::StopToken>();
    // A new observer per pass: reports still queued from an earlier one never reach this one.
    m_observer = std::make_shared<QueuedScanObserver>(this, static_cast<ScanProgressView*>(this));
    auto stop = m_stop;
    std::shared_ptr<platform::ScanObserver> observer = m_observer;
    // With a wrapper set, the pass reports to the object it returns, while m_observer keeps the
    // unwrapped one.
    if (m_frame.options().wrapReadPassObserver)
        observer = m_frame.options().wrapReadPassObserver(observer);
    // The work function holds copies of the input and of the shared pointers and uses no member of
    // the dialog. The end function does use the dialog, through this.
    m_pProgressThread = m_frame.jobs().Start<ReadPassResult>(
        JobKind::Progress, {},
        [input, stop, observer](engine::JobControl&) {
            return RunReadPass(input, *stop, observer.get());
        },
        [this](JobHandle job, std::optional<ReadPassResult> result) {
            OnReadPassEnded(job, result);
        });
    // Start mode is left only if the job was really started; otherwise the next press tries again.
    m_bStartMode = !m_pProgressThread.has_value();
    if (!m_pProgressThread) {
        SetStartLook(true);
        m_frame.state().m_bReadPassActive = false;
    }
}

bool CTraversePstFile::ConfirmStop() {
    // The question is tied to the pass by its id, so that OnReadPassEnded can close it when the
    // pass ends first.
    const std::uint64_t job = m_pProgressThread ? m_pProgressThread->id : kNoTiedJob;
    // The pass may end while the question is open, so m_pProgressThread must be tested after the
    // answer. A Yes to a pass that has already ended counts as No.
    return m_frame.messages().ask(ResText(kStopQuestion), 2, false, true, job) == kAnswerYes &&
           m_pProgressThread;
}

void CTraversePstFile::StopScan() {
    // The time is read after the answer, so the log gets the moment of the confirmation and not
    // that of the press.
    if (ConfirmStop())
        StopAndStay(LongTimeText(std::time(nullptr)));
}

void CTraversePstFile::StopAndStay(const std::string& abortTime) {
    // The mode first: the pass's end, whenever it comes, must see that the user stopped it.
    m_bStartMode = true;
    m_stop->requestStop();
    SetStartLook(true);
    // Off until OnReadPassEnded turns it on again, so no second pass can be started while the
    // stopped one is still winding down.
    m_startButton->setEnabled(false);
    SetStatusTexts();
    ShowInstructions();
    m_frame.LogAbort(abortTime);
}

void CTraversePstFile::OnReadPassEnded(JobHandle job, const std::optional<ReadPassResult>& result) {
    // Cleared before the questions are closed, so that a ConfirmStop waiting for its answer finds
    // no running pass. The id therefore comes from the parameter.
    m_pProgressThread.reset();
    m_frame.messages().CloseQuestionsOf(job.id);
    RecoveryState& state = m_frame.state();
    // A job that delivered no result is handled as a default ReadPassResult, so the steps below
    // need no second path.
    const ReadPassResult ended = result.value_or(ReadPassResult{});
    // Stored whatever the outcome was, and before a message or the closing of the dialog lets
    // other code look at the state.
    StoreReadPassIndex(state, IndexSlotFor(state.m_nPstKind, state.m_bAdvanceScan), ended);
    m_bReadPassStopped = ended.outcome == platform::ScanOutcome::Stopped;
    m_bReadPassUnreadable = ended.outcome == platform::ScanOutcome::ReadFailed;
    // The stop button logged its abort when pressed; a close's stop is logged once it took hold.
    if (m_bReadPassStopped && !m_bStartMode)
        m_frame.LogAbort(m_closeStopTime);
    m_status1045->setText(ResText(kStatusText));
    if (const ReadPassMessage message = ReadPassMessageFor(ended.outcome); message.text)
        m_frame.messages().ask(ResTextWith(message.text, QString::fromStdString(ended.readFailure)),
                               message.iconKind, true, false);
    // The mode decides here and not the outcome: if the pass reached its normal end just as the
    // user confirmed the stop, the dialog still stays open.
    if (m_bStartMode) {
        // Stopped with the button: the dialog stays for another Start.
        m_bar1025->setValue(0);
        m_bar1052->setValue(0);
        for (QWidget* control :
             {static_cast<QWidget*>(m_startButton), static_cast<QWidget*>(m_selectButton),
              static_cast<QWidget*>(m_selectLabel), static_cast<QWidget*>(m_findButton)})
            control->setEnabled(true);
        return;
    }
    m_bConfirmClose = false;
    m_status1058->setText(ResText(kStatusText));
    // The pass has ended: its bars stand at their ends as the dialog closes, whatever report
    // is still on its way.
    for (QProgressBar* bar : {m_bar1025, m_bar1052})
        bar->setValue(bar->maximum());
    // Accepted also covers a failed read and a stop through closing. The caller tells these apart
    // with readPassUnreadable and readPassStopped.
    done(QDialog::Accepted);
}

void CTraversePstFile::LogSourceFile() {
    RecoveryState& state = m_frame.state();
    // Opened as the scan opens it: a folder or a file that cannot be read gives no rows.
    platform::SourceFile file;
    if (!file.open(state.m_strSourcePath.string()))
        return;
    const std::string size = CutSizeText(file.size(), kLogSizeForms);
    // The same text goes to the state and to the log row, so the two agree. After a failed open
    // the state keeps its former time.
    state.m_strScanTime = LongTimeText(std::time(nullptr));
    m_frame.LogScanStart(state.m_strSourcePath.string(), size, state.m_strScanTime);
}

void CTraversePstFile::closeEvent(QCloseEvent* event) {
    // The event itself never closes the dialog; the ways out lead through done(), which sets the
    // result that exec() returns.
    event->ignore();
    if (m_bConfirmClose && m_frame.state().m_bReadPassActive && m_pProgressThread) {
        if (!ConfirmStop())
            return;
        // The pass, once stopped, ends as at a normal end and closes the dialog.
        m_closeStopTime = LongTimeText(std::time(nullptr));
        // Only the look changes. m_bStartMode stays false, unlike in StopAndStay, and that is what
        // makes OnReadPassEnded close the dialog and log m_closeStopTime.
        SetStartLook(true);
        m_stop->requestStop();
        ShowInstructions();
        return;
    }
    if (!m_pProgressThread)
        done(QDialog::Rejected);
}

void CTraversePstFile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(this, res::kHelpStartTopic);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Overridden so that a dismissal cannot take the dialog away under a running pass. It becomes the
// stop question, and after a Yes the dialog stays for another start, whereas a confirmed
// closeEvent ends with the dialog closed.
void CTraversePstFile::reject() {
    if (!m_pProgressThread) {
        done(QDialog::Rejected);
        return;
    }
    if (ConfirmStop())
        StopAndStay(GetCurrentTimeText());
}

// Main is the upper bar, and every other value goes to the lower one; ScanPosition divides them in
// the same way.
void CTraversePstFile::ScanRange(platform::ProgressBar bar, int low, int high) {
    (bar == platform::ProgressBar::Main ? m_bar1025 : m_bar1052)->setRange(low, high);
}

void CTraversePstFile::ScanPosition(platform::ProgressBar bar, int position) {
    (bar == platform::ProgressBar::Main ? m_bar1025 : m_bar1052)->setValue(position);
}

void CTraversePstFile::ScanStatus(platform::ScanText text) {
    // The values of ScanText serve directly as text numbers, so a new one needs a resource text
    // with the same number.
    m_status1045->setText(ResText(static_cast<int>(text)));
}

void CTraversePstFile::ScanShowExtra() {
    m_status1058->show();
}

}  // namespace velmarq::app
