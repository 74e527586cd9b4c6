// Files renamed into one folder side by side share its flushes; none is told its name lasts
// before a flush begun after it asked has ended.
#include "store/pst/folder_flush.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace velmarq::store {
namespace {

using namespace std::chrono_literals;

// A slow flush that counts itself: each one has a number, and the last ended is kept.
struct CountedFlushes {
    std::atomic<int> begun{0};
    std::atomic<int> lastEnded{0};
    std::atomic<int> failing{0};  // flushes numbered up to this fail
    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};

    int operator()(const std::filesystem::path&) {
        const int number = ++begun;
        if (++inFlight > 1)
            overlapped = true;
        std::this_thread::sleep_for(2ms);
        --inFlight;
        lastEnded = number;
        return number <= failing ? EIO : 0;
    }
};

TEST(FolderFlushes, CallersSideBySideShareFlushesThatBeganAfterThem) {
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
    EXPECT_LT(counted.begun, kThreads * kCalls / 2) << "callers that wait share a flush";
    EXPECT_GE(counted.begun, kCalls);
}

TEST(FolderFlushes, AFailedFlushFailsEveryCallerItCoveredAndNoLaterOne) {
    CountedFlushes counted;
    counted.failing = 1;
    FolderFlushes flushes([&](const std::filesystem::path& f) { return counted(f); });
    EXPECT_EQ(flushes.flush("a"), EIO);
    EXPECT_EQ(flushes.flush("a"), 0) << "the next caller gets a flush of its own";
    EXPECT_EQ(counted.begun, 2);

    // Callers that share a failed flush all get its failure.
    counted.begun = 0;
    counted.failing = 2;
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            if (flushes.flush("a") != 0)
                ++failed;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GE(failed, 1) << "the first caller's flush fails";
    // Callers left after the two failing flushes were covered by a third, which succeeded.
    EXPECT_EQ(failed == 8, counted.begun <= 2);
}

TEST(FolderFlushes, TheProcessOwnFlushesARealFolderAndTellsAMissingOne) {
    test::TempDir dir;
    EXPECT_EQ(SharedFolderFlushes().flush(dir.path()), 0);
    EXPECT_EQ(SharedFolderFlushes().flush(dir.path() / "missing"), ENOENT);
}

}  // namespace
}  // namespace velmarq::store
