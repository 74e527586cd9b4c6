// The search for mailbox files as a job: the walk runs on a thread of its own and what it finds
// reaches the GUI thread in queued batches, then its end.
#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "app/jobs/job_runner.h"
#include "app/scan/pst_file_finder.h"

namespace velmarq::app {

class CFindThread final : public QObject {
    Q_OBJECT

  public:
    // `open`: how the walk opens folders (tests make one fail); empty: the usual way.
    explicit CFindThread(PstFileFinder::OpenFolder open = {}, QObject* parent = nullptr);
    // A search still running is asked to stop; nothing it finds afterwards is delivered.
    ~CFindThread() override;

    // Starts walking `folder` (and its subfolders with `subfolders`); false while a search runs.
    bool Start(const std::string& folder, bool subfolders);
    bool IsRunning() const;
    // The walk ends at its next entry; what it found so far has been or will be delivered, and
    // searchEnded follows as usual.
    void RequestStop();

  signals:
    // On the GUI thread, in the order found.
    void filesFound(const std::vector<velmarq::app::FoundPstFile>& files);
    // On the GUI thread, after every batch of the search.
    void searchEnded();

  private:
    struct Relay;
    void DeliverPending();

    PstFileFinder::OpenFolder m_open;
    std::shared_ptr<Relay> m_relay;
    JobRunner m_runner;
    JobHandle m_job;
};

}  // namespace velmarq::app
