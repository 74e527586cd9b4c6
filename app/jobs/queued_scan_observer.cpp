/*
 * Carries scan progress from a worker to a view on the GUI thread through queued calls. Bar
 * changes are stored in atomics, each with a serial, and PostBars queues one ApplyBars that hands
 * the view what changed since the last; status texts and the extra display get a call each. The
 * queued calls share ownership of the state, so it lasts until they have run or been dropped.
 */
#include "app/jobs/queued_scan_observer.h"

#include <QMetaObject>

#include <array>

#include "app/jobs/posted_call.h"

namespace velmarq::app {

namespace {

constexpr std::size_t kBars = 2;

std::size_t BarIndex(platform::ProgressBar bar) {
    // Every value but Main shares index 1, so the result stays below kBars.
    return bar == platform::ProgressBar::Main ? 0 : 1;
}

platform::ProgressBar BarOf(std::size_t index) {
    return index == 0 ? platform::ProgressBar::Main : platform::ProgressBar::Second;
}

// Low and high in one word, so the GUI never reads the low of one range with the high of another.
std::uint64_t PackRange(int low, int high) {
    // The casts to 32 bits stop a negative high from spilling its sign bits into the low. Low 1
    // and high 100 pack to 0x0000000100000064.
    return (std::uint64_t{static_cast<std::uint32_t>(low)} << 32) |
           static_cast<std::uint32_t>(high);
}

// The serials mark a change, not the values, so a value set again to what it was still counts as a
// report. They start at 0 like the shown copies, so an untouched bar sends the view nothing.
struct BarState {
    std::atomic<std::uint64_t> range{0};
    std::atomic<std::uint32_t> rangeSerial{0};  // counts setRange calls
    std::atomic<int> position{0};
    std::atomic<std::uint32_t> positionSerial{0};
};

}  // namespace

// Shared with the posted updates, which may run after the observer is gone.
struct QueuedScanObserver::Shared {
    QObject* context = nullptr;
    ScanProgressView* view = nullptr;
    std::array<BarState, kBars> bars;
    std::atomic<bool> updatePending{false};
    // GUI thread only: what the view was last given.
    std::array<std::uint32_t, kBars> shownRangeSerial{};
    std::array<std::uint32_t, kBars> shownPositionSerial{};

    void ApplyBars() {
        // Cleared first: a change made while the view is updated posts the next update.
        updatePending.store(false, std::memory_order_seq_cst);
        for (std::size_t i = 0; i < kBars; ++i) {
            BarState& bar = bars[i];
            // The serial is read before the value, and writers store the value before raising the
            // serial. The value read is thus at least as new as its serial; a write in between is
            // at worst shown twice, not lost.
            const auto rangeSerial = bar.rangeSerial.load();
            if (rangeSerial != shownRangeSerial[i]) {
                shownRangeSerial[i] = rangeSerial;
                const auto packed = bar.range.load();
                view->ScanRange(BarOf(i),
                                static_cast<int>(static_cast<std::uint32_t>(packed >> 32)),
                                static_cast<int>(static_cast<std::uint32_t>(packed)));
            }
            const auto positionSerial = bar.positionSerial.load();
            if (positionSerial != shownPositionSerial[i]) {
                shownPositionSerial[i] = positionSerial;
                view->ScanPosition(BarOf(i), bar.position.load());
            }
        }
    }
};

QueuedScanObserver::QueuedScanObserver(QObject* context, ScanProgressView* view)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->context = context;
    m_shared->view = view;
}

QueuedScanObserver::~QueuedScanObserver() = default;

void QueuedScanObserver::PostBars() {
    // When the flag was already set, a queued update has yet to clear it and will read the values
    // just stored. Three steps before the GUI thread gets its turn make one ScanPosition call,
    // with the position raised by 3.
    if (m_shared->updatePending.exchange(true))
        return;
    PostUnderLock([this] {
        QMetaObject::invokeMethod(
            m_shared->context,
            [shared = m_shared] { RunPosted([&shared] { shared->ApplyBars(); }); },
            Qt::QueuedConnection);
    });
}

void QueuedScanObserver::setRange(platform::ProgressBar bar, int low, int high) {
    BarState& state = m_shared->bars[BarIndex(bar)];
    state.range.store(PackRange(low, high));
    state.rangeSerial.fetch_add(1);
    PostBars();
}

void QueuedScanObserver::step(platform::ProgressBar bar) {
    BarState& state = m_shared->bars[BarIndex(bar)];
    // Counts on from the last position set and is not held within the range.
    state.position.fetch_add(1);
    state.positionSerial.fetch_add(1);
    PostBars();
}

void QueuedScanObserver::setPosition(platform::ProgressBar bar, int position) {
    BarState& state = m_shared->bars[BarIndex(bar)];
    state.position.store(position);
    state.positionSerial.fetch_add(1);
    PostBars();
}

void QueuedScanObserver::status(platform::ScanText text) {
    // A status does not wait for or join a bar update. With step, status, step in a row, the
    // update queued by the first step may show both steps before the status arrives.
    PostUnderLock([this, text] {
        QMetaObject::invokeMethod(
            m_shared->context,
            [shared = m_shared, text] {
                RunPosted([&shared, &text] { shared->view->ScanStatus(text); });
            },
            Qt::QueuedConnection);
    });
}

void QueuedScanObserver::showExtra() {
    PostUnderLock([this] {
        QMetaObject::invokeMethod(
            m_shared->context,
            [shared = m_shared] { RunPosted([&shared] { shared->view->ScanShowExtra(); }); },
            Qt::QueuedConnection);
    });
}

}  // namespace velmarq::app
