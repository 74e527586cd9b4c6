#include "app/log/log_report_dlg.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QTableView>

#include <algorithm>
#include <iterator>

#include "app/common/app_identity.h"
#include "app/common/column_fit.h"
#include "app/common/dialog_key_filter.h"
#include "app/common/dialog_look.h"
#include "app/common/message_pictures.h"
#include "app/common/message_service.h"
#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/log/log_rows_model.h"

namespace velmarq::app {
namespace {

// The window in dialog units: wide enough for the four columns side by side.
constexpr int kDialogWidth = 360;
constexpr int kDialogHeight = 220;

// Column widths in pixels, in column order; the description column takes the room of a wider
// window.
constexpr int kColumnWidths[] = {150, 90, 160, 80};
constexpr int kDescriptionColumn = 2;

// The log's file filter in Qt's form: the description of the stored "description|pattern||"
// pair, which names its pattern in brackets as Qt reads it.
QString LogFileFilter() {
    return ResText(380).section(QLatin1Char('|'), 0, 0);
}

}  // namespace

QString ChooseSaveFileWithQt(QWidget* parent, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, QString(), QString(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

CLogReportDlg::CLogReportDlg(LogRows& rows, int& repairedCount, IMessageService& messages,
                             QWidget* parent)
    : QDialog(parent),
      m_rows(rows),
      m_repairedCount(repairedCount),
      m_messages(messages),
      m_chooser(ChooseSaveFileWithQt) {
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    SetWhiteBackground(this);

    m_model = new LogRowsModel(m_rows, this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("logList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setCornerButtonEnabled(false);
    m_list->verticalHeader()->hide();
    // One line per row at a fixed height: a log of many thousand rows then scrolls without
    // measuring each row.
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    QHeaderView* header = m_list->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    for (int column = 0; column < static_cast<int>(std::size(kColumnWidths)); ++column)
        header->resizeSection(column, kColumnWidths[column]);

    const auto button = [this](const char* text, const char* name) {
        auto* made = new QPushButton(QString::fromLatin1(text), this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAutoDefault(false);
        made->setMinimumSize(DialogButtonSize(this));
        return made;
    };
    m_saveButton = button("Save Log", "saveLogButton");
    m_clearButton = button("Clear Log", "clearLogButton");
    m_closeButton = button("Close", "closeButton");
    connect(m_saveButton, &QPushButton::clicked, this, &CLogReportDlg::OnBnClickedSaveLog);
    connect(m_clearButton, &QPushButton::clicked, this, &CLogReportDlg::OnBnClickedClearLog);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    const int margin = DialogMargin(this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(margin);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_clearButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // Enter and Escape do not end the window; only Close and the close box do.
    DialogKeyFilter::Install(this, FilteredKeys::EnterEscape);
    // Long paths and times need more room than the first size gives.
    setSizeGripEnabled(true);
    SetResizableDialogSize(this, kDialogWidth, kDialogHeight);
}

void CLogReportDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_bColumnsFitted)
        return;
    m_bColumnsFitted = true;
    layout()->activate();
    FitColumnsToText(*m_list);
}

void CLogReportDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!event->oldSize().isValid())
        return;
    QHeaderView* header = m_list->horizontalHeader();
    const int grown = event->size().width() - event->oldSize().width();
    header->resizeSection(kDescriptionColumn,
                          std::max(kColumnWidths[kDescriptionColumn],
                                   header->sectionSize(kDescriptionColumn) + grown));
}

CLogReportDlg::~CLogReportDlg() = default;

void CLogReportDlg::SetSaveFileChooser(SaveFileChooser chooser) {
    m_chooser = chooser ? std::move(chooser) : SaveFileChooser(ChooseSaveFileWithQt);
}

void CLogReportDlg::OnBnClickedSaveLog() {
    if (m_rows.empty())
        return;
    for (;;) {
        const QString chosen = m_chooser(this, LogFileFilter());
        if (chosen.isEmpty() || SaveTo(WithTxtExtension(chosen)) == SaveOutcome::Saved)
            return;
    }
}

CLogReportDlg::SaveOutcome CLogReportDlg::SaveTo(const QString& target) {
    // The old file stays whole until the new one is complete: the text goes to a file of its own
    // that takes the old one's place only once every byte is on disk.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        m_messages.ask(ResText(416), kMessageError, true, false);
        return SaveOutcome::ChooseAgain;
    }
    if (QFileInfo::exists(target)) {
        const QString question = ResTextWith(456, QFileInfo(target).fileName());
        if (m_messages.ask(question, kMessageQuestion, false, false) != kAnswerYes) {
            file.cancelWriting();
            m_messages.ask(ResText(381), kMessageError, true, false);
            return SaveOutcome::ChooseAgain;
        }
    }
    const QByteArray text = LogReportText(m_rows);
    if (file.write(text) != text.size() || !file.commit()) {
        m_messages.ask(ResText(416), kMessageError, true, false);
        return SaveOutcome::ChooseAgain;
    }
    m_messages.ask(ResTextWith(464, QFileInfo(target).absoluteFilePath()), kMessageInformation,
                   true, false);
    return SaveOutcome::Saved;
}

void CLogReportDlg::OnBnClickedClearLog() {
    m_model->clear();
    m_repairedCount = 0;
    m_clearButton->setEnabled(false);
    m_saveButton->setEnabled(false);
}

}  // namespace velmarq::app
