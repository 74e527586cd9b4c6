// A message service for tests: it records every message the program shows and answers questions
// from a script instead of asking anyone.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "app/common/message_service.h"

namespace velmarq::testing {

struct AskedMessage {
    QString text;
    int iconKind = 0;
    bool okOnly = false;
    bool yesNoCaptions = false;
    std::uint64_t tiedJob = app::kNoTiedJob;
    // The answer of the default button.
    int defaultAnswer = app::kAnswerYes;
    // The captions the real dialog would show, left to right.
    QStringList buttons;
};

class ScriptedMessageService final : public app::IMessageService {
  public:
    // The answers to give, in order, to messages with two buttons (kAnswerYes or kAnswerNo).
    // OK-only messages take none and answer kAnswerNone, as the dialog does. A question asked with
    // the script used up fails the test and answers kAnswerNo.
    void script(std::initializer_list<int> answers);
    // Runs once while the next question is open, as the rest of the program may run while the
    // user thinks.
    void whileNextQuestion(std::function<void()> run) { m_whileOpen = std::move(run); }

    int ask(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
            std::uint64_t tiedJob = app::kNoTiedJob, int defaultAnswer = app::kAnswerYes) override;
    void CloseQuestionsOf(std::uint64_t jobId) override;

    const std::vector<AskedMessage>& asked() const { return m_asked; }
    // The jobs whose questions were closed, in order.
    const std::vector<std::uint64_t>& closedFor() const { return m_closedFor; }
    std::size_t answersLeft() const { return m_answers.size(); }

  private:
    std::deque<int> m_answers;
    std::function<void()> m_whileOpen;
    std::vector<AskedMessage> m_asked;
    std::vector<std::uint64_t> m_closedFor;
};

}  // namespace velmarq::testing
