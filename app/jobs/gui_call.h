// The blocking call from a worker to the GUI thread: the worker posts a callable, waits, and gets
// its value back, as a synchronous window message did. The waiting is done on a standard mutex and
// condition variable (so that ThreadSanitizer sees the ordering that Qt's own queue hides); the
// call travels through Qt's queue. When the application goes down before the call ran, the wait
// ends as "not run" and the caller gets no value.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmarq::app {

struct GuiCallChannel;

// Serves the calls of workers on the thread that made it (the GUI thread). One lives as long as
// the application's event loop may run; while none lives, every call from a worker is "not run".
// Quitting the application (aboutToQuit) or destroying the host ends every waiting call as
// "not run" and refuses later ones.
class GuiCallHost : public QObject {
    Q_OBJECT
  public:
    explicit GuiCallHost(QObject* parent = nullptr);
    ~GuiCallHost() override;

    // Calls posted and neither run nor ended yet.
    std::size_t PendingCalls() const;
    // Calls of workers run so far, for measuring how often workers stop the GUI thread.
    std::uint64_t CallsServed() const;

  public slots:
    // Ends every waiting call as "not run" and refuses the calls that follow.
    void Close();

  private:
    std::shared_ptr<GuiCallChannel> m_channel;
};

// True on the thread whose event loop serves the calls (the application's thread).
bool OnGuiThread();

struct PendingCall;

// A call posted to the GUI thread without waiting for it; the worker waits later, when it needs
// what the call did (or the call's captures back).
class GuiCallTicket {
  public:
    GuiCallTicket() = default;
    // Waits until the call ran or will never run; true when it ran. Never on the GUI thread while
    // the call is posted: that thread runs it.
    bool Wait();
    // On the GUI thread: a call not yet run is dropped, never to run; else as Wait.
    bool DropOrWait();

  private:
    friend GuiCallTicket PostToGuiThread(std::function<void()> body);
    std::shared_ptr<GuiCallChannel> m_channel;
    std::shared_ptr<PendingCall> m_call;
    bool m_ran = false;  // without a call: it ran at once (on the GUI thread) or not at all
};

// Posts `body` to the GUI thread and returns at once; run directly when called there. The body
// is kept until it ran or was dropped.
GuiCallTicket PostToGuiThread(std::function<void()> body);

// Runs `body` on the GUI thread and waits for it; directly when called there. False when the
// call was not run because the application is going down.
bool RunOnGuiThreadErased(const std::function<void()>& body);

// RunOnGuiThread(callable): for a callable returning void, true when it ran; for one returning a
// value, that value, or no value when it did not run.
template <class F>
auto RunOnGuiThread(F&& callable) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        return RunOnGuiThreadErased([&callable] { callable(); });
    } else {
        std::optional<R> result;
        RunOnGuiThreadErased([&callable, &result] { result.emplace(callable()); });
        return result;
    }
}

}  // namespace velmarq::app
