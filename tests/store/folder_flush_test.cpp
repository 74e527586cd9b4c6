// Files renamed into one folder side by side share its flushes; none is told its name lasts
// before a flush begun after it asked has ended, and a failed flush fails every caller it covered.
#include "store/pst/folder_flush.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace velmarq::store {
namespace {

using namespace std::chrono_literals;

// Waits until the condition holds; false after 20 s.
template <class Condition>
bool eventually(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A slow flush that counts itself: each one has a number, and the last ended is kept.
struct CountedFlushes {
    std::atomic<int> begun{0};
    std::atomic<int> lastEnded{0};
    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};

    int operator()(const std::filesystem::path&) {
        const int number = ++begun;
        if (++inFlight > 1)
            overlapped = true;
        std::this_thread::sleep_for(1ms);
        --inFlight;
        lastEnded = number;
        return 0;
    }
};

TEST(FolderFlushes, NoCallerIsToldBeforeAFlushBegunAfterItEnds) {
    CountedFlushes counted;
    FolderFlushes flushes([&](const std::filesystem::path& f) { return counted(f); });
    constexpr int kThreads = 12;
    constexpr int kCalls = 20;
    std::atomic<int> tooEarly{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                const int before = counted.begun;
                if (flushes.flush("/out/folder") != 0)
                    ++failed;
                // Flushes of one folder follow one another, so the one that covered this call
                // has ended, and it must have begun after the call came.
                if (counted.lastEnded <= before)
                    ++tooEarly;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(tooEarly, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(counted.overlapped) << "one folder is flushed once at a time";
    EXPECT_LE(counted.begun, kThreads * kCalls);
    EXPECT_EQ(flushes.waitingFor("/out/folder"), 0u);
}

// The first flush is held until every other caller waits behind it; those callers then share one
// flush, which fails, and each of them is told.
TEST(FolderFlushes, CallersThatCameDuringAFlushShareTheNextAndItsFailure) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::atomic<int> begun{0};
    FolderFlushes flushes([&](const std::filesystem::path&) {
        const int number = ++begun;
        if (number == 1) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return release; });
        }
        return number == 2 ? EIO : 0;
    });
    std::atomic<int> firstResult{-1};
    std::thread first([&] { firstResult = flushes.flush("f"); });
    ASSERT_TRUE(eventually([&] { return begun == 1; }));
    constexpr int kLater = 6;
    std::atomic<int> failed{0};
    std::vector<std::thread> later;
    for (int i = 0; i < kLater; ++i)
        later.emplace_back([&] {
            if (flushes.flush("f") == EIO)
                ++failed;
        });
    ASSERT_TRUE(eventually([&] { return flushes.waitingFor("f") == kLater; }));
    EXPECT_EQ(flushes.waitingFor("other"), 0u) << "folders are apart";
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    first.join();
    for (std::thread& thread : later)
        thread.join();
    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(begun, 2) << "the callers that waited share one flush";
    EXPECT_EQ(failed, kLater) << "each caller the failed flush covered is told";
    EXPECT_EQ(flushes.flush("f"), 0) << "a later caller gets a flush of its own";
    EXPECT_EQ(begun, 3);
}

TEST(FolderFlushes, AFlushThatThrowsFailsItsCallersAndTheNextOneRuns) {
    int calls = 0;
    FolderFlushes flushes([&](const std::filesystem::path&) -> int {
        if (++calls == 1)
            throw std::runtime_error("no flush");
        return 0;
    });
    EXPECT_EQ(flushes.flush("f"), EIO);
    EXPECT_EQ(flushes.flush("f"), 0);
}

TEST(FolderFlushes, SharedFlushesReachARealFolderAndTellAMissingOne) {
    test::TempDir dir;
    EXPECT_EQ(SharedFolderFlushes().flush(dir.path()), 0);
    EXPECT_EQ(SharedFolderFlushes().flush(dir.path() / "missing"), ENOENT);
}

}  // namespace
}  // namespace velmarq::store
