// Gates that hold a job at a chosen point until the test lets it go: one in front of a scan's
// progress reports, one in front of a load's decoder. A gate counts calls from any thread; the
// test waits until the job is held, acts (Stop, Close...), then releases it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/node_decoding.h"
#include "platform/scan_services.h"

namespace velmarq::testing {

class JobGate {
  public:
    // Holds the call numbered `n` (from 1) until Release.
    explicit JobGate(std::size_t n) : m_holdAt(n) {}

    // Called by the job before each call it makes through the gate.
    void Pass();
    // Waits (at most a few seconds) until the job is held; false if it never got there. Only for
    // a thread the job never waits on: the GUI thread polls IsHeld while it serves events.
    bool WaitUntilHeld();
    bool IsHeld() const;
    void Release();
    std::size_t calls() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_holdAt;
    std::size_t m_calls = 0;
    bool m_held = false;
    bool m_released = false;
};

// A progress observer that passes every report on and holds the job at the gate's call.
std::shared_ptr<platform::ScanObserver> GatedObserver(
    std::shared_ptr<JobGate> gate, std::shared_ptr<platform::ScanObserver> inner);

// The same as a wrapper of a job's observer, as the frame's options take it.
using ObserverWrapper =
    std::function<std::shared_ptr<platform::ScanObserver>(std::shared_ptr<platform::ScanObserver>)>;
ObserverWrapper GatedObserving(std::shared_ptr<JobGate> gate);

// A decoder wrapper that holds the load before the gate's node is decoded.
engine::NodeDecodingWrapper GatedDecoding(std::shared_ptr<JobGate> gate);

}  // namespace velmarq::testing
