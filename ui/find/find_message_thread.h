// The search of "Find Message" as a job of the frame's runner: ItemSearcher on a thread of its
// own, its hits handed to the GUI thread in batches. Its start and end change none of the frame's
// command flags.
#pragma once

#include <QObject>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "app/find/find_message_search.h"
#include "app/jobs/job_runner.h"

namespace velmarq::app {
class SearchHitQueue;
}

namespace velmarq::ui {

class CSearchItemThread final : public QObject {
    Q_OBJECT

  public:
    explicit CSearchItemThread(app::JobRunner& runner, QObject* parent = nullptr);
    // The job, if still running, may not call back here any more; its end slot finds nothing.
    ~CSearchItemThread() override;

    // Starts a search of `rows`, whose folders must stay unchanged until searchEnded; the job
    // keeps the source itself alive. False when the runner refuses it (a job of its kind runs) or
    // one of ours runs.
    bool Start(std::shared_ptr<const app::ISearchRowSource> rows, app::SearchCriteria criteria);
    bool running() const { return m_job.has_value(); }
    std::optional<app::JobHandle> job() const { return m_job; }
    // Asks the running search to end at its next check; false when none runs.
    bool RequestStop();
    bool stopRequested() const { return m_bStopRequested; }

    // The hits handed over since the last call (GUI thread).
    std::vector<app::ItemSummaryRecord> TakeHits();

  signals:
    // Hits are waiting for TakeHits.
    void hitsReady();
    // The search has ended; the hits it found before are all handed over. `found` counts them.
    void searchEnded(std::size_t found);

  private:
    app::JobRunner& m_runner;
    std::shared_ptr<app::SearchHitQueue> m_queue;
    std::shared_ptr<bool> m_alive;
    std::optional<app::JobHandle> m_job;
    bool m_bStopRequested = false;
};

}  // namespace velmarq::ui
