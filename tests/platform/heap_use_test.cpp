// The heap hands back what worker threads freed, the free tops of their own arenas included,
// which glibc's own trim leaves alone; and over a job's budget it keeps none.
#include "platform/heap_use.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velmarq::platform {
namespace {

[[maybe_unused]] long anonymousKib() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "RssAnon:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return -1;
}

// The workers each free 20 MB from their own arenas; gives what stayed resident, in KiB.
// Three workers: the heap's four arenas give the main thread one and each worker its own.
// A worker that shared an arena would leave its probe block (held until ReturnFreeHeap) above
// another's pieces, and those would stay whatever the trim threshold.
[[maybe_unused]] long keptByWorkers() {
    const long before = anonymousKib();
    constexpr int kWorkers = 3;
    constexpr std::size_t kPiece = 1 << 20;
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([] {
            NoteWorkerArena();
            std::vector<std::unique_ptr<char[]> > pieces;
            for (int p = 0; p < 20; ++p) {
                pieces.push_back(std::make_unique<char[]>(kPiece));  // zeroed: every page touched
                pieces.back()[kPiece - 1] = 1;
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    return anonymousKib() - before;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
#define SKIP_WITHOUT_GLIBC_HEAP() GTEST_SKIP() << "the sanitizers' heap is not glibc's"
#else
#define SKIP_WITHOUT_GLIBC_HEAP()
#endif

TEST(HeapUse, WorkersArenasAreGivenBack) {
    SKIP_WITHOUT_GLIBC_HEAP();
    KeepHeapCompact();
    ReturnFreeHeap();
    const long before = anonymousKib();
    ASSERT_GT(before, 0);
    // Each worker leaves 20 MB free at the top of its arena: under the trim threshold, so glibc
    // keeps it.
    const long kept = keptByWorkers();
    ReturnFreeHeap();
    const long after = anonymousKib();
    EXPECT_GT(kept, 40 * 1024) << "the workers' free memory stayed with their arenas";
    EXPECT_LT(after - before, 8 * 1024)
        << "kept " << kept << " KiB, then " << after - before << " KiB";
}

TEST(HeapUse, OverItsBudgetAJobKeepsNoFreeMemory) {
    SKIP_WITHOUT_GLIBC_HEAP();
    KeepHeapCompact();
    ASSERT_GT(ResidentBytes(), 0u);
    {
        ResidentBudget roomy(std::uint64_t{1} << 40);
        roomy.check();
        EXPECT_FALSE(roomy.tight());
    }
    {
        ResidentBudget exceeded(1);
        exceeded.check();
        EXPECT_TRUE(exceeded.tight());
        ReturnFreeHeap();
        const long kept = keptByWorkers();
        EXPECT_LT(kept, 24 * 1024) << "free memory stayed in the arenas over the budget";
    }
    // Once the budget ends, freed memory is kept for reuse again.
    ReturnFreeHeap();
    EXPECT_GT(keptByWorkers(), 40 * 1024);
    ReturnFreeHeap();
}

}  // namespace
}  // namespace velmarq::platform
