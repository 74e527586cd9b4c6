/*
 * Two vectors keep the threads apart: m_gathering belongs to the worker and needs no lock, while
 * m_ready is shared under m_mutex. A hand-over moves the first into the second and wakes the
 * reader, whose Take swaps m_ready out. No timer runs here, so hits gathered after the last due
 * hand-over wait until the worker calls Flush.
 */
#include "app/find/find_message_hit_queue.h"

#include <iterator>
#include <utility>

namespace velmarq::app {

SearchHitQueue::SearchHitQueue(std::function<void()> wake, Clock clock)
    : m_clock(std::move(clock)), m_wake(std::move(wake)) {
    if (!m_clock)
        m_clock = [] { return std::chrono::steady_clock::now(); };
}

void SearchHitQueue::OnHit(ItemSummaryRecord hit) {
    m_gathering.push_back(std::move(hit));
    if (!m_handedOverOnce)
        Flush();
    else
        HandOverIfDue();
}

void SearchHitQueue::OnRowPassed() {
    if (!m_gathering.empty())
        HandOverIfDue();
}

void SearchHitQueue::HandOverIfDue() {
    if (m_clock() - m_lastHandOver >= kBatchInterval)
        Flush();
}

void SearchHitQueue::Flush() {
    m_handedOverOnce = true;
    m_lastHandOver = m_clock();
    if (m_gathering.empty())
        return;
    const std::lock_guard lock(m_mutex);
    if (m_ready.empty()) {
        m_ready.swap(m_gathering);
    } else {
        // The reader has not taken the previous batch yet; appending keeps the hits in the order
        // they were found.
        m_ready.insert(m_ready.end(), std::make_move_iterator(m_gathering.begin()),
                       std::make_move_iterator(m_gathering.end()));
        m_gathering.clear();
    }
    // Under the lock, so that Detach cannot return while a wake is on its way.
    if (m_wake)
        m_wake();
}

void SearchHitQueue::Detach() {
    const std::lock_guard lock(m_mutex);
    m_wake = nullptr;
}

std::vector<ItemSummaryRecord> SearchHitQueue::Take() {
    std::vector<ItemSummaryRecord> taken;
    const std::lock_guard lock(m_mutex);
    taken.swap(m_ready);
    return taken;
}

}  // namespace velmarq::app
