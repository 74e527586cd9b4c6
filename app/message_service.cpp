#include "app/message_service.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <algorithm>

#include "app/start_stop_dlg.h"

namespace velmarq::app {
namespace {

// A window made on a worker would break Qt; such a call is a programming error, answered "no"
// so that nothing goes ahead that the user did not agree to.
bool OnGuiThread(const QString& text) {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        return true;
    qCritical("A message was asked off the GUI thread and answered no: %s", qUtf8Printable(text));
    return false;
}

}  // namespace

MessageDialogService::MessageDialogService(QWidget* parent) : m_parent(parent) {}

MessageDialogService::~MessageDialogService() = default;

int MessageDialogService::ask(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
                              std::uint64_t tiedJob) {
    if (!OnGuiThread(text))
        return okOnly ? kAnswerNone : kAnswerNo;
    CStartStopDlg dialog(text, iconKind, okOnly, yesNoCaptions, m_parent);
    const std::uint64_t serial = m_nextSerial++;
    m_open.push_back({serial, tiedJob, &dialog});
    const int answer = dialog.Ask();
    // Each question takes out its own entry, whatever was asked or closed while it was open.
    std::erase_if(m_open, [serial](const OpenQuestion& open) { return open.serial == serial; });
    return answer;
}

void MessageDialogService::CloseQuestionsOf(std::uint64_t jobId) {
    if (jobId == kNoTiedJob)
        return;
    std::vector<QPointer<CStartStopDlg>> tied;
    for (const OpenQuestion& open : m_open)
        if (open.job == jobId && open.dialog)
            tied.push_back(open.dialog);
    for (const QPointer<CStartStopDlg>& dialog : tied)
        if (dialog)
            dialog->reject();
}

int ShowMessageDialog(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
                      QWidget* parent) {
    if (!OnGuiThread(text))
        return okOnly ? kAnswerNone : kAnswerNo;
    CStartStopDlg dialog(text, iconKind, okOnly, yesNoCaptions, parent);
    return dialog.Ask();
}

}  // namespace velmarq::app
