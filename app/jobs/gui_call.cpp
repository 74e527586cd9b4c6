#include "app/jobs/gui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <set>

namespace velmarq::app {

namespace {
enum class CallState { Pending, Running, Done, NotRun };
}  // namespace

struct PendingCall {
    CallState state = CallState::Pending;
    std::function<void()> body;  // dropped once run or refused
};

namespace {
// One lock for every channel. The posted call is built by the worker under it and read by the GUI
// thread only after taking it, so the hand-over is ordered by this lock and not only by Qt's
// queue, which ThreadSanitizer cannot see. Recursive because Qt may destroy a posted call it
// refuses right inside the post, on the posting thread, which holds the lock then.
std::recursive_mutex g_callMutex;
}  // namespace

// What the host and the workers share, under g_callMutex.
struct GuiCallChannel {
    std::recursive_mutex& mutex = g_callMutex;
    std::condition_variable_any changed;
    bool closed = false;
    QObject* context = nullptr;  // lives on the GUI thread; null once closed
    std::set<PendingCall*> pending;
    std::uint64_t served = 0;  // calls of workers run

    // Under the mutex: a call that has not started ends as "not run".
    void EndUnrun(PendingCall& call) {
        if (call.state != CallState::Pending)
            return;
        call.state = CallState::NotRun;
        call.body = nullptr;
        pending.erase(&call);
        changed.notify_all();
    }
    // Under the mutex: waits until the call ran or will never run.
    bool WaitFor(const PendingCall& call, std::unique_lock<std::recursive_mutex>& lock) {
        changed.wait(lock, [&call] {
            return call.state == CallState::Done || call.state == CallState::NotRun;
        });
        return call.state == CallState::Done;
    }
};

namespace {

std::mutex g_currentMutex;
std::shared_ptr<GuiCallChannel> g_current;  // the channel of the newest living host

std::shared_ptr<GuiCallChannel> CurrentChannel() {
    std::lock_guard lock(g_currentMutex);
    return g_current;
}

// Travels with the posted call. When Qt drops the call unrun (its context destroyed, the queue
// discarded), the last copy's end tells the waiting worker.
struct UnrunGuard {
    std::shared_ptr<GuiCallChannel> channel;
    std::shared_ptr<PendingCall> call;
    ~UnrunGuard() {
        std::lock_guard lock(g_callMutex);
        if (channel)
            channel->EndUnrun(*call);
    }
};

// Nothing of the call is read before the lock is held.
void Deliver(const std::shared_ptr<UnrunGuard>& guard) {
    std::unique_lock lock(g_callMutex);
    GuiCallChannel& channel = *guard->channel;
    PendingCall& call = *guard->call;
    if (call.state != CallState::Pending)
        return;  // the worker has stopped waiting
    call.state = CallState::Running;
    ++channel.served;
    const std::function<void()> body = std::move(call.body);
    lock.unlock();
    body();
    lock.lock();
    call.state = CallState::Done;
    channel.pending.erase(&call);
    channel.changed.notify_all();
}

}  // namespace

GuiCallHost::GuiCallHost(QObject* parent)
    : QObject(parent), m_channel(std::make_shared<GuiCallChannel>()) {
    m_channel->context = this;
    {
        std::lock_guard lock(g_currentMutex);
        g_current = m_channel;
    }
    if (auto* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &GuiCallHost::Close);
    }
}

GuiCallHost::~GuiCallHost() {
    Close();
    std::lock_guard lock(g_currentMutex);
    if (g_current == m_channel)
        g_current.reset();
}

std::size_t GuiCallHost::PendingCalls() const {
    std::lock_guard lock(m_channel->mutex);
    return m_channel->pending.size();
}

std::uint64_t GuiCallHost::CallsServed() const {
    std::lock_guard lock(m_channel->mutex);
    return m_channel->served;
}

void GuiCallHost::Close() {
    std::lock_guard lock(m_channel->mutex);
    m_channel->closed = true;
    m_channel->context = nullptr;
    // A call already running finishes; the others end unrun.
    const auto waiting = m_channel->pending;
    for (PendingCall* call : waiting)
        m_channel->EndUnrun(*call);
}

bool OnGuiThread() {
    auto* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

GuiCallTicket PostToGuiThread(std::function<void()> body) {
    GuiCallTicket ticket;
    if (OnGuiThread()) {
        body();
        ticket.m_ran = true;
        return ticket;
    }
    auto channel = CurrentChannel();
    if (!channel)
        return ticket;
    auto call = std::make_shared<PendingCall>();
    std::unique_lock lock(channel->mutex);
    if (channel->closed)
        return ticket;
    call->body = std::move(body);
    channel->pending.insert(call.get());
    // Posted under the mutex, so the host cannot close and go away between the check and the post.
    auto guard = std::make_shared<UnrunGuard>();
    guard->channel = channel;
    guard->call = call;
    const bool posted = QMetaObject::invokeMethod(
        channel->context, [guard] { Deliver(guard); }, Qt::QueuedConnection);
    guard.reset();
    if (!posted)
        channel->EndUnrun(*call);
    ticket.m_channel = std::move(channel);
    ticket.m_call = std::move(call);
    return ticket;
}

bool GuiCallTicket::Wait() {
    if (!m_call)
        return m_ran;
    std::unique_lock lock(m_channel->mutex);
    return m_channel->WaitFor(*m_call, lock);
}

bool GuiCallTicket::DropOrWait() {
    if (!m_call)
        return m_ran;
    std::unique_lock lock(m_channel->mutex);
    m_channel->EndUnrun(*m_call);
    return m_channel->WaitFor(*m_call, lock);
}

bool RunOnGuiThreadErased(const std::function<void()>& body) {
    return PostToGuiThread(body).Wait();
}

}  // namespace velmarq::app
