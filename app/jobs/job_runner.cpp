/*
 * Runs jobs for the GUI thread in two ways, with a body on a QThread of its own or as steps queued
 * on the event loop, and keeps both in one map by id. Either way BeginJob gives the handle,
 * AddRunning enters the job, and Finish takes it out, runs its end slot and then emits jobEnded.
 * The map has no lock, so it must be used on the GUI thread only; a job's thread touches just its
 * work and the handover record.
 */
#include "app/jobs/job_runner.h"

#include <QThread>

#include <cassert>

#include "app/jobs/gui_call.h"

namespace velmarq::app {

JobRunner::JobRunner(QObject* parent) : QObject(parent) {}

JobRunner::~JobRunner() {
    for (auto& [id, job] : m_jobs) {
        job.control->requestStop();
        // The thread object deletes itself once the body has returned; the end slot is gone.
        QThread* thread = job.thread;
        if (!thread)
            continue;
        // This cuts the queued link to Finish, so the end slot of a job that outlives the runner
        // does not run and jobEnded is not emitted for it.
        QObject::disconnect(thread, nullptr, this, nullptr);
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        // A thread that finished before the connect above may not signal again, so it is asked
        // here as well; Qt deletes the object once even if both requests are made.
        if (thread->isFinished())
            thread->deleteLater();
    }
}

std::optional<JobHandle> JobRunner::StartErased(JobKind kind, const std::function<void()>& start,
                                                std::shared_ptr<engine::JobControl> control,
                                                std::function<void()> work,
                                                std::function<void()> finish) {
    // The running flags are set before the thread starts; only the end clears them.
    const auto begun = BeginJob(kind, start);
    if (!begun)
        return std::nullopt;
    const JobHandle job = *begun;
    auto handover = std::make_shared<Handover>();
    QThread* thread = QThread::create([work = std::move(work), handover] {
        work();
        std::lock_guard lock(handover->mutex);
        handover->bodyReturned = true;
    });
    // Delivered on this (the GUI) thread after the body returned, so after every call it made.
    connect(
        thread, &QThread::finished, this, [this, job] { Finish(job); }, Qt::QueuedConnection);
    // Entered before the thread starts, so that Finish finds the job however soon the body
    // returns.
    AddRunning(job, Running{kind, std::move(control), thread, std::move(finish), handover});
    thread->start();
    return job;
}

std::optional<JobHandle> JobRunner::BeginJob(JobKind kind, const std::function<void()>& start) {
    assert(OnGuiThread());
    if (IsRunning(kind))
        return std::nullopt;
    // Counted up from 0 before use, so the first job gets id 1 and 0 stays free for "none". A
    // refused start uses up no id.
    const JobHandle job{++m_lastId};
    // The job is not in the map yet, so IsRunning of its kind is still false inside this call.
    if (start)
        start();
    return job;
}

void JobRunner::AddRunning(JobHandle job, Running running) {
    const JobKind kind = running.kind;
    m_jobs.emplace(job.id, std::move(running));
    emit jobStarted(job, kind);
}

void JobRunner::Finish(JobHandle job) {
    auto found = m_jobs.find(job.id);
    if (found == m_jobs.end())
        return;
    // Taken out of the map before the end slot runs, so the end slot and the listeners of jobEnded
    // find the kind free and can start the next job of it.
    Running ended = std::move(found->second);
    m_jobs.erase(found);
    if (ended.handover) {
        std::lock_guard lock(ended.handover->mutex);
        assert(ended.handover->bodyReturned);
    }
    // The body has returned, so this join cannot meet a body waiting on the GUI thread.
    if (ended.thread) {
        // The finished signal is emitted by the thread itself just before it ends, and a QThread
        // must not be deleted while it runs, so the join comes first.
        ended.thread->wait();
        delete ended.thread;
    }
    // The end slot runs before the signal, so whoever waits for jobEnded finds the job's result
    // already handled.
    ended.finish();
    emit jobEnded(job, ended.kind);
}

std::optional<JobHandle> JobRunner::StartSteps(JobKind kind, std::function<void()> start,
                                               std::function<bool(engine::JobControl&)> step,
                                               std::function<void(JobHandle)> end) {
    const auto begun = BeginJob(kind, start);
    if (!begun)
        return std::nullopt;
    const JobHandle job = *begun;
    auto finish = [end = std::move(end), job] {
        if (end)
            end(job);
    };
    // The null thread and handover make Finish skip the lock and the join.
    AddRunning(job, Running{kind, std::make_shared<engine::JobControl>(), nullptr,
                            std::move(finish), nullptr});
    // Even the first step is queued, so the caller has its handle before any step runs.
    QMetaObject::invokeMethod(
        this, [this, job, step = std::move(step)] { RunStep(job, step); }, Qt::QueuedConnection);
    return job;
}

void JobRunner::RunStep(JobHandle job, std::function<bool(engine::JobControl&)> step) {
    const auto found = m_jobs.find(job.id);
    if (found == m_jobs.end())
        return;
    // A copy of the pointer keeps the control alive during the step, whatever happens to the map
    // entry meanwhile.
    const auto control = found->second.control;
    // The stop request is looked at before the step. A step that returns true twice and then false
    // takes three turns of the loop, and Finish runs within the third.
    if (control->stopping() || !step(*control)) {
        Finish(job);
        return;
    }
    // The next step after the events that arrived meanwhile: the window stays live.
    QMetaObject::invokeMethod(
        this, [this, job, step = std::move(step)] { RunStep(job, step); }, Qt::QueuedConnection);
}

bool JobRunner::IsRunning(JobKind kind) const {
    return RunningJob(kind).has_value();
}

bool JobRunner::IsRunning(JobHandle job) const {
    return m_jobs.count(job.id) != 0;
}

std::optional<JobHandle> JobRunner::RunningJob(JobKind kind) const {
    // The map is ordered by id, so the oldest running job of the kind is the one returned.
    for (const auto& [id, job] : m_jobs) {
        if (job.kind == kind)
            return JobHandle{id};
    }
    return std::nullopt;
}

std::shared_ptr<engine::JobControl> JobRunner::Control(JobHandle job) const {
    auto found = m_jobs.find(job.id);
    return found == m_jobs.end() ? nullptr : found->second.control;
}

bool JobRunner::RequestStop(JobHandle job) {
    auto found = m_jobs.find(job.id);
    if (found == m_jobs.end())
        return false;
    // This only sets the request: the job stays in the map until Finish. RunStep checks it for
    // steps, while a body on a thread has to look at it itself.
    found->second.control->requestStop();
    return true;
}

}  // namespace velmarq::app
