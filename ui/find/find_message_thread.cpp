/*
 * Runs one search at a time as a job and brings its hits back to this object's thread. The worker
 * fills a shared queue, whose wake-up is posted as hitsReady; the receiver then collects the hits
 * with TakeHits, and the job's end is reported by searchEnded.
 */
#include "ui/find/find_message_thread.h"

#include <QMetaObject>

#include "app/find/find_message_hit_queue.h"

namespace velmarq::ui {

CSearchItemThread::CSearchItemThread(app::JobRunner& runner, QObject* parent)
    : QObject(parent), m_runner(runner), m_alive(std::make_shared<bool>(true)) {}

CSearchItemThread::~CSearchItemThread() {
    *m_alive = false;
    if (m_queue)
        m_queue->Detach();
    if (m_job)
        m_runner.RequestStop(*m_job);
}

bool CSearchItemThread::Start(std::shared_ptr<const app::ISearchRowSource> rows,
                              app::SearchCriteria criteria) {
    if (m_job)
        return false;
    // The worker only wakes this object; the hits wait in the queue until taken here.
    auto queue = std::make_shared<app::SearchHitQueue>([this] {
        QMetaObject::invokeMethod(
            this, [this] { emit hitsReady(); }, Qt::QueuedConnection);
    });
    // The end callback may come after this object is gone, so it holds its own share of the flag
    // and tests it before touching a member.
    const std::shared_ptr<bool> alive = m_alive;
    const auto started = m_runner.Start<std::size_t>(
        app::JobKind::Other, {},
        [rows = std::move(rows), criteria = std::move(criteria),
         queue](engine::JobControl& control) {
            const std::size_t found =
                app::ItemSearcher(*rows, criteria).Search(control.stopRequested, *queue);
            queue->Flush();
            return found;
        },
        [this, alive](app::JobHandle, std::optional<std::size_t> found) {
            if (!*alive)
                return;
            // Reset before the signal, so that running() is already false in the slots of
            // searchEnded.
            m_job.reset();
            m_bStopRequested = false;
            emit searchEnded(found.value_or(0));
        });
    // A refused start returns before m_queue is replaced, so hits of an earlier search can still
    // be taken.
    if (!started)
        return false;
    m_queue = std::move(queue);
    m_job = started;
    m_bStopRequested = false;
    return true;
}

bool CSearchItemThread::RequestStop() {
    if (!m_job)
        return false;
    m_bStopRequested = true;
    return m_runner.RequestStop(*m_job);
}

std::vector<app::ItemSummaryRecord> CSearchItemThread::TakeHits() {
    return m_queue ? m_queue->Take() : std::vector<app::ItemSummaryRecord>{};
}

}  // namespace velmarq::ui
