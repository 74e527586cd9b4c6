// app/jobs/ holds the job runner, calls onto the GUI thread, waits, the wait cursor and the busy
// indicator.
//
// The shell's jobs: each starts on the GUI thread, runs its body on a thread of its own with the
// inputs it copied at the start, and ends on the GUI thread in an end slot that runs after the
// body has returned and gets the body's result as a value. The runner keeps the running jobs with
// their kind and stop request, so that Stop, Close, Exit and the commands can ask about them.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/job_control.h"

class QThread;

namespace velmarq::app {

enum class JobKind {
    Progress,       // the read pass, the repair job, the save job: Stop and Close stop them
    Item,           // one item's load or save: ends by itself
    Other,          // the file-type detection and the PST search: run under their own modal dialogs
    TaskPreview,    // the loader of an appointment, task or journal entry for its preview dialog
    SearchPreview,  // the loader of a found mail for its preview dialog
};

// Names one job for as long as the program runs; never reused. 0 is none.
struct JobHandle {
    std::uint64_t id = 0;
    friend bool operator==(JobHandle, JobHandle) = default;
    explicit operator bool() const { return id != 0; }
};

class JobRunner : public QObject {
    Q_OBJECT
  public:
    explicit JobRunner(QObject* parent = nullptr);
    // Jobs still running are asked to stop and left to end by themselves: the GUI thread never
    // waits for a body that may be inside a call to it.
    ~JobRunner() override;

    // Starts a job on the GUI thread. `start` runs here before the thread starts; `body` runs on
    // the job's thread (it holds copies of its inputs) with the job's own stop request; `end`
    // runs here after the body returned, with its result (none when the body threw). Refused (no
    // handle) while a job of the same kind runs.
    template <class R>
    std::optional<JobHandle> Start(JobKind kind, std::function<void()> start,
                                   std::function<R(engine::JobControl&)> body,
                                   std::function<void(JobHandle, std::optional<R>)> end);

    // A job with nothing to do off the GUI thread: `step` runs here, one call per turn of the
    // event loop, until it returns false; then `end` runs. It counts as a running job of its kind
    // meanwhile, and its stop request ends it before its next step.
    std::optional<JobHandle> StartSteps(JobKind kind, std::function<void()> start,
                                        std::function<bool(engine::JobControl&)> step,
                                        std::function<void(JobHandle)> end);

    bool IsRunning(JobKind kind) const;
    bool IsRunning(JobHandle job) const;
    std::optional<JobHandle> RunningJob(JobKind kind) const;
    std::size_t RunningCount() const { return m_jobs.size(); }
    // The job's stop request and counters, shared with its body; null once it has ended.
    std::shared_ptr<engine::JobControl> Control(JobHandle job) const;
    // Sets the stop request of that job if it still runs; false when it has ended.
    bool RequestStop(JobHandle job);

  signals:
    void jobStarted(velmarq::app::JobHandle job, velmarq::app::JobKind kind);
    void jobEnded(velmarq::app::JobHandle job, velmarq::app::JobKind kind);

  private:
    // Where a job's thread says that its body has returned. The thread takes the lock as its last
    // step and the end slot takes it before it reads the result or frees the thread, so the
    // hand-over is ordered by this runner's own mutex and not only by Qt's queue and join, which
    // ThreadSanitizer cannot see into.
    struct Handover {
        std::mutex mutex;
        bool bodyReturned = false;
    };

    struct Running {
        JobKind kind;
        std::shared_ptr<engine::JobControl> control;
        QThread* thread = nullptr;     // null for a job of steps
        std::function<void()> finish;  // the end slot with the body's result bound
        std::shared_ptr<Handover> handover;
    };

    // Type-free part of Start: `work` runs on the job's thread and leaves the result where
    // `finish` reads it.
    std::optional<JobHandle> StartErased(JobKind kind, const std::function<void()>& start,
                                         std::shared_ptr<engine::JobControl> control,
                                         std::function<void()> work, std::function<void()> finish);
    // The start both kinds of job share: refused while one of the kind runs; otherwise a new
    // handle, with `start` run before anything of the job.
    std::optional<JobHandle> BeginJob(JobKind kind, const std::function<void()>& start);
    // Keeps the job among the running ones and tells of its start.
    void AddRunning(JobHandle job, Running running);
    void Finish(JobHandle job);
    void RunStep(JobHandle job, std::function<bool(engine::JobControl&)> step);

    std::uint64_t m_lastId = 0;
    std::map<std::uint64_t, Running> m_jobs;
};

template <class R>
std::optional<JobHandle> JobRunner::Start(JobKind kind, std::function<void()> start,
                                          std::function<R(engine::JobControl&)> body,
                                          std::function<void(JobHandle, std::optional<R>)> end) {
    auto control = std::make_shared<engine::JobControl>();
    // Written by the body before its thread hands over, read by the end slot after it.
    auto result = std::make_shared<std::optional<R>>();
    auto handle = std::make_shared<JobHandle>();
    auto work = [body = std::move(body), control, result] {
        try {
            result->emplace(body(*control));
        } catch (...) {
            // Nothing throws past a worker: the end slot sees a job without a result.
        }
    };
    auto finish = [end = std::move(end), result, handle] {
        if (end)
            end(*handle, std::move(*result));
    };
    auto job = StartErased(kind, start, std::move(control), std::move(work), std::move(finish));
    if (job)
        *handle = *job;
    return job;
}

}  // namespace velmarq::app

Q_DECLARE_METATYPE(velmarq::app::JobHandle)
Q_DECLARE_METATYPE(velmarq::app::JobKind)
