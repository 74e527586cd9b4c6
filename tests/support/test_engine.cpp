#include "tests/support/test_engine.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "app/jobs/gui_call.h"

namespace velmarq::testing {

TestEngine::TestEngine(std::vector<ScriptedCall> script, bool endWithJobDone)
    : m_script(std::move(script)), m_endWithJobDone(endWithJobDone) {}

void TestEngine::HoldBefore(std::size_t index) {
    std::lock_guard lock(m_mutex);
    m_gates.insert(index);
}

void TestEngine::Release(std::size_t index) {
    std::lock_guard lock(m_mutex);
    m_gates.erase(index);
    m_changed.notify_all();
}

bool TestEngine::WaitUntilHeld(std::size_t index, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(m_mutex);
            if (m_heldAt.count(index) != 0)
                return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
}

bool TestEngine::PassGate(std::size_t index, const engine::JobControl& control) {
    std::unique_lock lock(m_mutex);
    if (m_gates.count(index) != 0) {
        m_heldAt.insert(index);
        // Polled: the stop request is an atomic set from the GUI thread without notifying.
        while (m_gates.count(index) != 0 && !control.stopping()) {
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
        }
        m_heldAt.erase(index);
    }
    return !control.stopping();
}

PlayResult TestEngine::Play(engine::EngineSink& sink, engine::JobControl& control) {
    PlayResult result;
    for (std::size_t i = 0; i < m_script.size(); ++i) {
        if (!PassGate(i, control)) {
            result.stopped = true;
            break;
        }
        const ScriptedCall& step = m_script[i];
        if (!app::RunOnGuiThread([&] { step.call(sink); })) {
            result.notRun = true;
            return result;
        }
        ++result.played;
    }
    if (m_endWithJobDone && result.played > 0) {
        PassGate(m_script.size(), control);
        result.jobDoneSent = app::RunOnGuiThread([&] { sink.JobDone(); });
    }
    return result;
}

std::function<PlayResult(engine::JobControl&)> TestEngine::Body(engine::EngineSink& sink) {
    return [this, &sink](engine::JobControl& control) { return Play(sink, control); };
}

ScriptedCall CallTreeLoadStart() {
    return {"TreeLoadStart", [](engine::EngineSink& sink) { sink.TreeLoadStart(); }};
}

ScriptedCall CallFolderLevelDone() {
    return {"FolderLevelDone", [](engine::EngineSink& sink) { sink.FolderLevelDone(); }};
}

ScriptedCall CallItemCounters() {
    return {"ItemCounters", [](engine::EngineSink& sink) { sink.ItemCounters(); }};
}

}  // namespace velmarq::testing
