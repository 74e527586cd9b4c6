/*
 * Lets the user pick a mailbox file by searching a folder. Start hands the chosen folder to
 * CFindThread, whose filesFound signal adds rows and whose searchEnded signal leads to the closing
 * message. m_bIdle tells whether a search runs and gates Start, Stop, OK and closing. A stop or
 * close during a search asks first, and an end that arrives meanwhile is held until the answer is
 * known. Rows and the set of listed paths last over several searches, until the list is cleared or
 * the dialog ends.
 */
#include "app/scan/find_pst_dlg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "app/common/dialog_key_filter.h"
#include "app/common/dialog_look.h"
#include "app/common/message_service.h"
#include "app/common/res_text.h"
#include "app/common/size_and_time_texts.h"
#include "app/common/start_stop_dlg.h"
#include "app/jobs/busy_indicator.h"
#include "app/scan/find_pst_thread.h"
#include "app/scan/search_start_folders.h"
#include "pst/text/filetime.h"

namespace velmarq::app {
namespace {

// The dialog in dialog units.
constexpr int kDialogWidth = 320;
constexpr int kDialogHeight = 230;

// Texts of the program's string table.
constexpr int kTextStopQuestion = 107;
constexpr int kTextSelectARow = 108;
constexpr int kTextNoNewMailbox = 114;
constexpr int kTextNoMailbox = 119;
constexpr int kTextFileType = 179;
constexpr int kTextSelectSource = 384;
constexpr int kTextFoundCount = 426;
constexpr int kTextTotalCount = 434;

constexpr int kIconInformation = 1;
constexpr int kIconQuestion = 2;

struct Column {
    int textId;
    int width;
};
// Name, Size, Created, Accessed, Modified.
constexpr Column kColumns[] = {{159, 233}, {168, 100}, {171, 100}, {173, 100}, {175, 100}};

QString CountText(int textId, int count) {
    return ResText(textId).replace(QStringLiteral("%d"), QString::number(count));
}

// A time column: empty for no time or one not after 1970.
QString TimeColumn(std::optional<std::int64_t> seconds) {
    // Zero and negative seconds are treated as no time, so the cell stays blank instead of showing
    // a date at or before the epoch.
    if (!seconds || *seconds <= 0)
        return {};
    return QString::fromStdString(pst::TimeText(*seconds));
}

QString DefaultChooseFolder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

QPushButton* MakeButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Push buttons in a QDialog are automatic defaults otherwise, and Enter could press one of
    // them.
    button->setAutoDefault(false);
    button->setMinimumSize(DialogButtonSize(parent));
    return button;
}

}  // namespace

CFindPstDlg::CFindPstDlg(QWidget* parent, FindPstDlgOptions options)
    : QDialog(parent), m_options(std::move(options)) {
    // A service passed in the options stays the caller's; without one the dialog makes its own and
    // keeps it in m_ownMessages. m_messages points to whichever is in use.
    if (m_options.messages) {
        m_messages = m_options.messages;
    } else {
        m_ownMessages = std::make_unique<MessageDialogService>(this);
        m_messages = m_ownMessages.get();
    }
    if (!m_options.chooseFolder)
        m_options.chooseFolder = DefaultChooseFolder;

    setWindowTitle(QStringLiteral("Find Mailbox"));
    SetWhiteBackground(this);
    const int margin = DialogMargin(this);

    auto* group = new QGroupBox(QStringLiteral("Find Options"), this);
    m_lookIn = new QComboBox(group);
    m_lookIn->setObjectName(QStringLiteral("lookIn"));
    m_fileType = new QComboBox(group);
    m_fileType->setObjectName(QStringLiteral("fileType"));
    m_subfolders = new QCheckBox(QStringLiteral("Search Subfolders"), group);
    m_findInFolder = MakeButton(QStringLiteral("Find in folder"), group);
    m_start = MakeButton(QStringLiteral("Start"), group);
    m_stop = MakeButton(QStringLiteral("Stop"), group);
    m_busy = new CBusyIndicator(group);

    auto* optionsGrid = new QGridLayout(group);
    optionsGrid->setHorizontalSpacing(margin);
    optionsGrid->addWidget(new QLabel(QStringLiteral("Look in"), group), 0, 0);
    optionsGrid->addWidget(m_lookIn, 0, 1);
    optionsGrid->addWidget(m_findInFolder, 0, 2);
    optionsGrid->addWidget(new QLabel(QStringLiteral("File Type"), group), 1, 0);
    optionsGrid->addWidget(m_fileType, 1, 1);
    optionsGrid->addWidget(m_start, 1, 2);
    optionsGrid->addWidget(m_subfolders, 2, 1);
    optionsGrid->addWidget(m_stop, 2, 2);
    optionsGrid->addWidget(m_busy, 0, 3, 3, 1, Qt::AlignCenter);
    optionsGrid->setColumnStretch(1, 1);
    // The wheel's place is kept while it is hidden, so the buttons do not move.
    optionsGrid->setColumnMinimumWidth(3, m_busy->sizeHint().width());

    auto* resultsLabel = new QLabel(QStringLiteral("Find Results:"), this);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("totalText"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("resultList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList headers;
    for (const Column& column : kColumns)
        headers << ResText(column.textId);
    m_list->setHeaderLabels(headers);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        m_list->setColumnWidth(i, kColumns[i].width);

    m_ok = MakeButton(QStringLiteral("OK"), this);
    m_clear = MakeButton(QStringLiteral("Clear List"), this);
    m_cancel = MakeButton(QStringLiteral("Cancel"), this);

    auto* resultsRow = new QHBoxLayout;
    resultsRow->addWidget(resultsLabel);
    resultsRow->addWidget(m_total, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(group);
    layout->addLayout(resultsRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    m_fileType->addItem(ResText(kTextFileType));
    m_fileType->setCurrentIndex(0);
    const QStringList folders =
        m_options.startFolders.isEmpty() ? SearchStartFolders() : m_options.startFolders;
    // Each folder goes in once, at its sorted place. OnBnClickedFindInFolder relies on this order
    // when it asks SortedPlace for a position.
    QStringList sorted;
    for (const QString& folder : folders) {
        if (!sorted.contains(folder))
            sorted.insert(SortedPlace(sorted, folder), folder);
    }
    m_lookIn->addItems(sorted);
    m_lookIn->setCurrentIndex(m_lookIn->count() > 0 ? 0 : -1);

    // Done before the toggled signal is connected, so the lambda below does not run:
    // m_bSearchSubfolders must start as true by itself to match the box.
    m_subfolders->setChecked(true);
    m_stop->setEnabled(false);
    m_clear->setEnabled(false);
    m_ok->setEnabled(false);

    m_pFindThread = new CFindThread(m_options.openFolder, this);
    connect(m_pFindThread, &CFindThread::filesFound, this, &CFindPstDlg::AddFoundFiles);
    // Queued, so OnSearchEnded runs from the event loop and not inside the emit.
    connect(m_pFindThread, &CFindThread::searchEnded, this, &CFindPstDlg::OnSearchEnded,
            Qt::QueuedConnection);

    connect(m_findInFolder, &QPushButton::clicked, this, &CFindPstDlg::OnBnClickedFindInFolder);
    connect(m_start, &QPushButton::clicked, this, &CFindPstDlg::OnBnClickedStart);
    connect(m_stop, &QPushButton::clicked, this, &CFindPstDlg::OnBnClickedStop);
    connect(m_subfolders, &QCheckBox::toggled, this,
            [this](bool checked) { m_bSearchSubfolders = checked; });
    connect(m_clear, &QPushButton::clicked, this, &CFindPstDlg::OnBnClickedClearList);
    connect(m_ok, &QPushButton::clicked, this, &CFindPstDlg::OnBnClickedOk);
    connect(m_cancel, &QPushButton::clicked, this, &CFindPstDlg::reject);
    // Both signals are needed: the selection signal covers the keyboard, and the click covers a
    // row that is already selected, where the selection does not change.
    connect(m_list, &QTreeWidget::itemClicked, this, &CFindPstDlg::OnResultClicked);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CFindPstDlg::OnResultClicked);

    DialogKeyFilter::Install(this, FilteredKeys::EnterEscapeSpace);
    SetDialogSize(this, kDialogWidth, kDialogHeight);
}

CFindPstDlg::~CFindPstDlg() = default;

int CFindPstDlg::Ask(int textId, int iconKind, bool okOnly, bool yesNoCaptions) {
    return m_messages->ask(ResText(textId), iconKind, okOnly, yesNoCaptions);
}

void CFindPstDlg::OnBnClickedFindInFolder() {
    const QString folder = m_options.chooseFolder(this, ResText(kTextSelectSource));
    if (folder.isEmpty())
        return;
    // Folders are told apart byte for byte, as the file system does.
    for (int i = m_lookIn->count() - 1; i >= 0; --i) {
        if (m_lookIn->itemText(i) == folder) {
            m_lookIn->setCurrentIndex(i);
            return;
        }
    }
    QStringList listed;
    for (int i = 0; i < m_lookIn->count(); ++i)
        listed << m_lookIn->itemText(i);
    const int place = SortedPlace(listed, folder);
    m_lookIn->insertItem(place, folder);
    m_lookIn->setCurrentIndex(place);
}

// OK and Clear List are left out because they depend on the rows too; the callers set them.
void CFindPstDlg::SetIdleControls(bool idle) {
    m_start->setEnabled(idle);
    m_stop->setEnabled(!idle);
    m_lookIn->setEnabled(idle);
    m_findInFolder->setEnabled(idle);
    m_subfolders->setEnabled(idle);
}

void CFindPstDlg::OnBnClickedStart() {
    if (!m_bIdle || m_lookIn->currentIndex() < 0)
        return;
    const QString folder = m_lookIn->currentText();
    m_total->clear();
    // These flags describe one search, so they are cleared before the thread can report anything.
    m_bDuplicateSeen = false;
    m_bCloseWhenEnded = false;
    // The rows of earlier searches stay; new rows go after them.
    if (!m_pFindThread->Start(QFile::encodeName(folder).toStdString(), m_bSearchSubfolders))
        return;
    // The state changes only after the thread has accepted the search; a refused start leaves the
    // dialog idle.
    m_bIdle = false;
    SetIdleControls(false);
    m_clear->setEnabled(false);
    m_ok->setEnabled(false);
    m_busy->Start();
}

void CFindPstDlg::AddFoundFiles(const std::vector<FoundPstFile>& files) {
    for (const FoundPstFile& file : files) {
        // m_listed holds the paths of earlier searches too, so a file found again adds no row and
        // is only noted as a duplicate.
        if (!m_listed.insert(file.path).second) {
            m_bDuplicateSeen = true;
            continue;
        }
        auto* row = new QTreeWidgetItem;
        row->setText(0, QFile::decodeName(QByteArray::fromStdString(file.path)));
        row->setText(1, QString::fromStdString(CutSizeText(file.size, kSearchSizeForms)));
        row->setText(2, TimeColumn(file.created));
        row->setText(3, TimeColumn(file.accessed));
        row->setText(4, TimeColumn(file.modified));
        m_list->addTopLevelItem(row);
        // m_nListCount is the rows shown, m_nFoundCount the rows added since the last found
        // message. After a search that gave 3 rows, one that meets those 3 and 2 new files ends
        // with 5 and 2.
        ++m_nListCount;
        ++m_nFoundCount;
    }
}

int CFindPstDlg::AskDuringSearch(bool yesNoCaptions) {
    // While this is set, OnSearchEnded only notes the end in m_bEndPending, since the answer may
    // change what the end does.
    m_bAsking = true;
    const int answer = Ask(kTextStopQuestion, kIconQuestion, false, yesNoCaptions);
    m_bAsking = false;
    if (answer == kAnswerYes) {
        m_pFindThread->RequestStop();
        // The captions tell the callers apart: reject passes false, so its yes also closes the
        // dialog; Stop passes true, and the dialog stays open with the rows found.
        m_bCloseWhenEnded = !yesNoCaptions;
    }
    // A held end runs only now, after m_bCloseWhenEnded is set, as OnSearchEnded reads it. The
    // flag is cleared before the call, so the end is handled once.
    if (std::exchange(m_bEndPending, false))
        OnSearchEnded();
    return answer;
}

void CFindPstDlg::OnBnClickedStop() {
    if (m_bIdle)
        return;
    AskDuringSearch(true);
}

void CFindPstDlg::reject() {
    if (m_bIdle) {
        EndWithoutResult();
        return;
    }
    // Even a yes does not close the dialog directly: OnSearchEnded does it when the search has
    // ended.
    AskDuringSearch(false);
}

void CFindPstDlg::OnSearchEnded() {
    // The answer to an open question decides what the end shows.
    if (m_bAsking) {
        m_bEndPending = true;
        return;
    }
    // A confirmed close skips the total and the messages but still emits searchFinished, as the
    // normal end does.
    if (m_bCloseWhenEnded) {
        m_busy->Stop();
        m_bIdle = true;
        SetIdleControls(true);
        EndWithoutResult();
        emit searchFinished();
        return;
    }
    const int count = m_nListCount;
    if (count > 0)
        m_total->setText(CountText(kTextTotalCount, count));
    OnSearchFinished(count, m_bDuplicateSeen);
}

// count is the rows of the whole list, not of this search. With rows but none new, the text
// depends on whether listed files were met again. With 5 rows of which 2 are new, the message
// names 2, and the total line already shows 5.
void CFindPstDlg::OnSearchFinished(int count, bool duplicate) {
    m_busy->Stop();
    m_stop->setEnabled(false);
    if (count != 0) {
        if (m_nFoundCount > 0) {
            m_messages->ask(CountText(kTextFoundCount, m_nFoundCount), kIconInformation, true,
                            false);
            // Reset once shown, so the next search counts from 0.
            m_nFoundCount = 0;
        } else {
            Ask(duplicate ? kTextNoNewMailbox : kTextNoMailbox, kIconInformation, true, false);
        }
        m_clear->setEnabled(true);
        // OnResultClicked ignored clicks during the search, so the button is set from the
        // selection as it stands.
        m_ok->setEnabled(!m_list->selectedItems().isEmpty());
    } else {
        Ask(kTextNoMailbox, kIconInformation, true, false);
    }
    // Idle comes after the messages have returned, so Start and OK are refused until then.
    m_bIdle = true;
    SetIdleControls(true);
    emit searchFinished();
}

void CFindPstDlg::OnResultClicked() {
    if (m_nListCount > 0 && m_bIdle)
        m_ok->setEnabled(true);
}

void CFindPstDlg::OnBnClickedClearList() {
    // Emptying the list can raise a selection change while m_nListCount is still above 0, which
    // enables OK through OnResultClicked; OK must therefore be disabled after this line.
    m_list->clear();
    m_listed.clear();
    m_clear->setEnabled(false);
    m_ok->setEnabled(false);
    m_total->clear();
    m_nListCount = 0;
    m_nFoundCount = 0;
}

void CFindPstDlg::OnBnClickedOk() {
    if (!m_bIdle)
        return;
    const auto selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        Ask(kTextSelectARow, kIconInformation, true, false);
        return;
    }
    // Taken before EmptyAll, which deletes the rows.
    m_strChosenPath = selected.front()->text(0);
    EmptyAll();
    QDialog::accept();
}

void CFindPstDlg::EmptyAll() {
    m_list->clear();
    m_listed.clear();
    m_nListCount = 0;
    m_nFoundCount = 0;
    m_lookIn->clear();
    m_fileType->clear();
}

void CFindPstDlg::EndWithoutResult() {
    EmptyAll();
    // The base class's reject is needed here: this class's own would, while idle, call
    // EndWithoutResult again without end.
    QDialog::reject();
}

}  // namespace velmarq::app
