#include "app/common/message_service.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <optional>

#include "app/common/start_stop_dlg.h"
#include "app/jobs/gui_call.h"

namespace velmarq::app {
namespace {

bool OnGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Asked from a worker, the question is shown on the GUI thread while the worker waits for the
// answer: a window made on a worker would break Qt. A question that cannot get there (the program
// is going down) is answered "no", so that nothing goes ahead that the user did not agree to.
template <class Ask>
int AskOnGuiThread(const QString& text, bool okOnly, Ask&& ask) {
    if (OnGuiThread())
        return ask();
    if (const std::optional<int> answer = RunOnGuiThread(ask))
        return *answer;
    qCritical("A message could not reach the GUI thread and was answered no: %s",
              qUtf8Printable(text));
    return okOnly ? kAnswerNone : kAnswerNo;
}

}  // namespace

MessageDialogService::MessageDialogService(QWidget* parent) : m_parent(parent) {}

MessageDialogService::~MessageDialogService() = default;

int MessageDialogService::ask(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
                              std::uint64_t tiedJob, int defaultAnswer) {
    return AskOnGuiThread(text, okOnly, [&] {
        return askHere(text, iconKind, okOnly, yesNoCaptions, tiedJob, defaultAnswer);
    });
}

int MessageDialogService::askHere(const QString& text, int iconKind, bool okOnly,
                                  bool yesNoCaptions, std::uint64_t tiedJob, int defaultAnswer) {
    CStartStopDlg dialog(text, iconKind, okOnly, yesNoCaptions, m_parent, defaultAnswer);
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
                      QWidget* parent, int defaultAnswer) {
    return AskOnGuiThread(text, okOnly, [&] {
        CStartStopDlg dialog(text, iconKind, okOnly, yesNoCaptions, parent, defaultAnswer);
        return dialog.Ask();
    });
}

}  // namespace velmarq::app
