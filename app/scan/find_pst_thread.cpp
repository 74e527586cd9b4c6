#include "app/scan/find_pst_thread.h"

#include <QMetaObject>

#include <mutex>
#include <utility>

#include "app/jobs/posted_call.h"

namespace velmarq::app {

// Shared by the walk and the GUI side: the files found and not yet delivered. The receiver is
// cleared under the lock when the search object goes, so the walk never posts to a gone object.
struct CFindThread::Relay {
    std::mutex lock;
    std::vector<FoundPstFile> pending;
    bool posted = false;
    CFindThread* receiver = nullptr;

    void Add(std::vector<FoundPstFile>&& batch) {
        const std::lock_guard guard(lock);
        if (!receiver)
            return;
        if (pending.empty())
            pending = std::move(batch);
        else
            pending.insert(pending.end(), std::make_move_iterator(batch.begin()),
                           std::make_move_iterator(batch.end()));
        // One post at a time: batches that come while one is queued ride along with it.
        if (std::exchange(posted, true))
            return;
        CFindThread* target = receiver;
        PostUnderLock([target] {
            QMetaObject::invokeMethod(
                target, [target] { RunPosted([&target] { target->DeliverPending(); }); },
                Qt::QueuedConnection);
        });
    }

    std::vector<FoundPstFile> Take() {
        const std::lock_guard guard(lock);
        posted = false;
        return std::exchange(pending, {});
    }
};

CFindThread::CFindThread(PstFileFinder::OpenFolder open, QObject* parent)
    : QObject(parent), m_open(std::move(open)), m_relay(std::make_shared<Relay>()) {
    m_relay->receiver = this;
}

CFindThread::~CFindThread() {
    {
        const std::lock_guard guard(m_relay->lock);
        m_relay->receiver = nullptr;
    }
    // The runner, a member, asks the walk to stop as it goes.
}

bool CFindThread::Start(const std::string& folder, bool subfolders) {
    if (IsRunning())
        return false;
    std::function<int(engine::JobControl&)> body = [relay = m_relay, open = m_open, folder,
                                                    subfolders](engine::JobControl& control) {
        const PstFileFinder finder(open);
        const auto found = finder.Find(
            folder, subfolders, [&control] { return control.stopping(); },
            [&relay](std::vector<FoundPstFile>&& batch) { relay->Add(std::move(batch)); });
        return static_cast<int>(found);
    };
    std::function<void(JobHandle, std::optional<int>)> end = [this](JobHandle, std::optional<int>) {
        m_job = {};
        // Whatever the walk handed over last comes before the end.
        DeliverPending();
        emit searchEnded();
    };
    const auto job = m_runner.Start<int>(JobKind::Other, {}, std::move(body), std::move(end));
    if (!job)
        return false;
    m_job = *job;
    return true;
}

bool CFindThread::IsRunning() const {
    return m_job && m_runner.IsRunning(m_job);
}

void CFindThread::RequestStop() {
    if (m_job)
        m_runner.RequestStop(m_job);
}

void CFindThread::DeliverPending() {
    auto files = m_relay->Take();
    if (!files.empty())
        emit filesFound(files);
}

}  // namespace velmarq::app
