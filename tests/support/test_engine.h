// A stand-in for the engine in the shell's tests: a job body that plays a scripted list of sink
// calls on its own thread, each one handed to the GUI thread and waited for as the real engine's
// calls are. A test can hold it before a chosen call (a gate) and release it later; between calls
// it checks the job's stop request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"

namespace velmarq::testing {

struct ScriptedCall {
    std::string name;  // for messages
    std::function<void(engine::EngineSink&)> call;
};

// How a played script ended.
struct PlayResult {
    std::size_t played = 0;  // calls run on the GUI thread, JobDone not counted
    bool stopped = false;    // left early on the job's stop request
    bool notRun = false;     // a call was not run: the application is going down
    bool jobDoneSent = false;
};

class TestEngine {
  public:
    // When `endWithJobDone`, JobDone follows the last call played, stopped or not, as the
    // engine always ends with it once it has sent anything.
    explicit TestEngine(std::vector<ScriptedCall> script, bool endWithJobDone = true);

    // Holds the player before call `index` (0-based; the script's size names JobDone) until
    // Release(index) or the job's stop request.
    void HoldBefore(std::size_t index);
    void Release(std::size_t index);
    // GUI thread: keeps the event loop running until the player waits at gate `index`.
    bool WaitUntilHeld(std::size_t index,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The job body; `sink` is called on the GUI thread only. The engine must outlive the job.
    std::function<PlayResult(engine::JobControl&)> Body(engine::EngineSink& sink);

    PlayResult Play(engine::EngineSink& sink, engine::JobControl& control);

  private:
    bool PassGate(std::size_t index, const engine::JobControl& control);

    std::vector<ScriptedCall> m_script;
    bool m_endWithJobDone;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::size_t> m_gates;
    std::set<std::size_t> m_heldAt;
};

// Scripts made of common calls.
ScriptedCall CallTreeLoadStart();
ScriptedCall CallFolderLevelDone();
ScriptedCall CallItemCounters();

}  // namespace velmarq::testing
