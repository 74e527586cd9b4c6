// The heap hands back what worker threads freed, the free tops of their own arenas included,
// which glibc's own trim leaves alone.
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

TEST(HeapUse, WorkersArenasAreGivenBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the sanitizers' heap is not glibc's";
#else
    KeepHeapCompact();
    ReturnFreeHeap();
    const long before = anonymousKib();
    ASSERT_GT(before, 0);
    // Each worker leaves 20 MB free at the top of its arena: under the trim threshold, so glibc
    // keeps it.
    constexpr int kWorkers = 4;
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
    const long kept = anonymousKib();
    ReturnFreeHeap();
    const long after = anonymousKib();
    EXPECT_GT(kept - before, 40 * 1024) << "the workers' free memory stayed with their arenas";
    EXPECT_LT(after - before, 8 * 1024)
        << "kept " << kept - before << " KiB, then " << after - before << " KiB";
#endif
}

}  // namespace
}  // namespace velmarq::platform
