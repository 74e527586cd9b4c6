#include "tests/support/scripted_message_service.h"

#include <gtest/gtest.h>

#include "app/common/start_stop_dlg.h"

namespace velmarq::testing {

void ScriptedMessageService::script(std::initializer_list<int> answers) {
    m_answers.insert(m_answers.end(), answers);
}

int ScriptedMessageService::ask(const QString& text, int iconKind, bool okOnly, bool yesNoCaptions,
                                std::uint64_t tiedJob, int defaultAnswer) {
    m_asked.push_back({text, iconKind, okOnly, yesNoCaptions, tiedJob, defaultAnswer,
                       app::MessageButtonCaptions(okOnly, yesNoCaptions)});
    if (m_whileOpen) {
        const auto run = std::move(m_whileOpen);
        m_whileOpen = nullptr;
        run();
    }
    if (okOnly)
        return app::kAnswerNone;
    if (m_answers.empty()) {
        ADD_FAILURE() << "a question the script has no answer for: " << text.toStdString();
        return app::kAnswerNo;
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void ScriptedMessageService::CloseQuestionsOf(std::uint64_t jobId) {
    m_closedFor.push_back(jobId);
}

}  // namespace velmarq::testing
