#include "tests/support/job_gates.h"

#include <chrono>

namespace velmarq::testing {

void JobGate::Pass() {
    std::unique_lock lock(m_mutex);
    if (++m_calls != m_holdAt || m_released)
        return;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released; });
}

bool JobGate::WaitUntilHeld() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_held; });
}

bool JobGate::IsHeld() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

void JobGate::Release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

std::size_t JobGate::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

namespace {

class GatedScanObserver final : public platform::ScanObserver {
  public:
    GatedScanObserver(std::shared_ptr<JobGate> gate, std::shared_ptr<platform::ScanObserver> inner)
        : m_gate(std::move(gate)), m_inner(std::move(inner)) {}

    void setRange(platform::ProgressBar bar, int low, int high) override {
        m_gate->Pass();
        m_inner->setRange(bar, low, high);
    }
    void step(platform::ProgressBar bar) override {
        m_gate->Pass();
        m_inner->step(bar);
    }
    void setPosition(platform::ProgressBar bar, int position) override {
        m_gate->Pass();
        m_inner->setPosition(bar, position);
    }
    void status(platform::ScanText text) override {
        m_gate->Pass();
        m_inner->status(text);
    }
    void showExtra() override {
        m_gate->Pass();
        m_inner->showExtra();
    }

  private:
    std::shared_ptr<JobGate> m_gate;
    std::shared_ptr<platform::ScanObserver> m_inner;
};

class GatedDecoder final : public engine::NodeDecoding {
  public:
    GatedDecoder(std::shared_ptr<JobGate> gate, engine::NodeDecoding& real)
        : m_gate(std::move(gate)), m_real(real) {}
    std::optional<pst::DecodedItem> decode(const pst::NodeRecord& node) override {
        m_gate->Pass();
        return m_real.decode(node);
    }

  private:
    std::shared_ptr<JobGate> m_gate;
    engine::NodeDecoding& m_real;
};

}  // namespace

std::shared_ptr<platform::ScanObserver> GatedObserver(
    std::shared_ptr<JobGate> gate, std::shared_ptr<platform::ScanObserver> inner) {
    return std::make_shared<GatedScanObserver>(std::move(gate), std::move(inner));
}

ObserverWrapper GatedObserving(std::shared_ptr<JobGate> gate) {
    return [gate](std::shared_ptr<platform::ScanObserver> inner) {
        return GatedObserver(gate, std::move(inner));
    };
}

engine::NodeDecodingWrapper GatedDecoding(std::shared_ptr<JobGate> gate) {
    return [gate](engine::NodeDecoding& real) -> std::unique_ptr<engine::NodeDecoding> {
        return std::make_unique<GatedDecoder>(gate, real);
    };
}

}  // namespace velmarq::testing
