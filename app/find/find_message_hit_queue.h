// Carries the hits of a search from its worker to the GUI thread in batches: the first at once,
// then whatever has gathered each time 50 ms have passed since the last hand-over, and the rest
// at the end. The worker appends under the queue's own lock and only wakes the GUI thread, which
// takes what is there; so the order of the hand-over is the lock's and not only Qt's queue's.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "app/find/find_message_search.h"

namespace velmarq::app {

class SearchHitQueue final : public ISearchHits {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kBatchInterval{50};

    // `wake` runs on the worker after each hand-over and must only ask the GUI thread to Take.
    explicit SearchHitQueue(std::function<void()> wake, Clock clock = {});

    // The worker's side.
    void OnHit(ItemSummaryRecord hit) override;
    void OnRowPassed() override;
    // Hands over what is left; the search's last step.
    void Flush();

    // The GUI thread's side: the hits handed over since the last call.
    std::vector<ItemSummaryRecord> Take();
    // No more waking: the reader is going away while the worker may still run.
    void Detach();

  private:
    void HandOverIfDue();

    Clock m_clock;
    // The worker's own, not yet handed over.
    std::vector<ItemSummaryRecord> m_gathering;
    bool m_handedOverOnce = false;
    std::chrono::steady_clock::time_point m_lastHandOver{};

    std::mutex m_mutex;
    std::function<void()> m_wake;            // under m_mutex
    std::vector<ItemSummaryRecord> m_ready;  // under m_mutex
};

}  // namespace velmarq::app
