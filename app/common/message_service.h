// app/common/ holds what every part of the shell uses: resource texts, the program's identity and
// settings, message dialogs, the look and keys of dialogs, progress windows, size and time texts,
// file type icons.
//
// The one way the program asks the user something or tells of a failure.
#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

#include "app/common/start_stop_dlg.h"

class QWidget;

namespace velmarq::app {

// A question tied to no job: only the user ends it.
inline constexpr std::uint64_t kNoTiedJob = 0;

// Asks questions and shows messages; tests put a scripted one in its place.
//
// The windows run on the GUI thread. Asked from a worker, the real service hands the question to
// the GUI thread and the worker waits for the answer; when the hand-over cannot run (the program
// is going down) the worker takes kAnswerNo (kAnswerNone for an OK-only message).
class IMessageService {
  public:
    virtual ~IMessageService() = default;

    // Shows the text with the picture of iconKind (1 information, 2 question, 3 warning,
    // 4 error, any other value none) and waits for the answer: kAnswerNone for an OK-only message,
    // else kAnswerYes or kAnswerNo. A question tied to a job closes as kAnswerNo when
    // CloseQuestionsOf is called for that job. `defaultAnswer` is the answer of the default
    // button, the one Enter presses: kAnswerNo for a question whose "yes" may do harm.
    virtual int ask(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
                    std::uint64_t tiedJob = kNoTiedJob, int defaultAnswer = kAnswerYes) = 0;

    // Closes, as kAnswerNo, the open questions tied to that job (it has ended, so they have no
    // point left); every other message stays.
    virtual void CloseQuestionsOf(std::uint64_t jobId) = 0;
};

// The real one: each question is its own CStartStopDlg, run modally over the parent window.
class MessageDialogService final : public IMessageService {
  public:
    explicit MessageDialogService(QWidget* parent = nullptr);
    ~MessageDialogService() override;
    MessageDialogService(const MessageDialogService&) = delete;
    MessageDialogService& operator=(const MessageDialogService&) = delete;

    int ask(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
            std::uint64_t tiedJob = kNoTiedJob, int defaultAnswer = kAnswerYes) override;
    void CloseQuestionsOf(std::uint64_t jobId) override;

    // The questions open now, nested ones included.
    int openQuestionCount() const { return static_cast<int>(m_open.size()); }

  private:
    int askHere(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
                std::uint64_t tiedJob, int defaultAnswer);

    struct OpenQuestion {
        std::uint64_t serial;
        std::uint64_t job;
        QPointer<CStartStopDlg> dialog;
    };

    QPointer<QWidget> m_parent;
    std::vector<OpenQuestion> m_open;
    std::uint64_t m_nextSerial = 1;
};

// Shows one message over the parent and gives its answer, tied to no job (for when there is no
// frame, as at start-up and shut-down). From a worker, as above.
int ShowMessageDialog(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
                      QWidget* parent = nullptr, int defaultAnswer = kAnswerYes);

}  // namespace velmarq::app
