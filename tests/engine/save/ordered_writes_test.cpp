// Entries written on threads in any order are finished in the order they were handed out; when
// the walk ends early, what lies past that point is taken back, newest first, and a write no
// thread began is never begun.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/save/ordered_writes.h"

namespace velmarq::engine::test {
namespace {

struct Log {
    std::mutex mutex;
    std::vector<std::string> lines;
    void add(std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> only(char what) {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line[0] == what)
                out.push_back(line);
        return out;
    }
};

// Entry n sleeps longer the earlier it comes, so writes end in reverse order.
class Step : public OrderedWork {
  public:
    Step(Log& log, int n, bool failFinish = false) : log_(log), n_(n), failFinish_(failFinish) {}
    void run() noexcept override {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, 20 - 2 * n_)));
        log_.add("r" + std::to_string(n_));
    }
    void finish() override {
        log_.add("f" + std::to_string(n_));
        if (failFinish_)
            throw std::runtime_error("destination failed");
    }
    void takeBack() noexcept override { log_.add("t" + std::to_string(n_)); }

  private:
    Log& log_;
    int n_;
    bool failFinish_;
};

std::vector<std::string> named(char what, std::initializer_list<int> ns) {
    std::vector<std::string> out;
    for (int n : ns)
        out.push_back(what + std::to_string(n));
    return out;
}

TEST(OrderedWrites, FinishesInTheOrderHandedOut) {
    Log log;
    {
        OrderedWrites writes({.threads = 4, .entries = 3}, nullptr);
        for (int n = 0; n < 8; ++n)
            ASSERT_TRUE(writes.add(std::make_unique<Step>(log, n), n % 3 != 1, 10));
        EXPECT_TRUE(writes.finishAll());
    }
    EXPECT_EQ(log.only('f'), named('f', {0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(log.only('r').size(), 5u) << "entries without a write are never run";
    EXPECT_TRUE(log.only('t').empty());
}

TEST(OrderedWrites, AStopTakesBackWhatLiesPastIt) {
    Log log;
    std::atomic<int> finished{0};
    {
        // The walk ends once two entries are finished.
        OrderedWrites writes({.threads = 1, .entries = 16}, [&] { return ++finished >= 2; });
        for (int n = 0; n < 6; ++n)
            ASSERT_TRUE(writes.add(std::make_unique<Step>(log, n), true, 1));
        EXPECT_FALSE(writes.finishAll());
        EXPECT_EQ(writes.newest(), nullptr);
    }
    EXPECT_EQ(log.only('f'), named('f', {0, 1}));
    EXPECT_EQ(log.only('t'), named('t', {5, 4, 3, 2}));
    // One thread runs the writes in order: those it had not begun when the walk ended never run.
    EXPECT_LE(log.only('r').size(), 4u);
}

TEST(OrderedWrites, AFailingFinishTakesBackTheRestAndIsThrown) {
    Log log;
    {
        OrderedWrites writes({.threads = 3, .entries = 16}, nullptr);
        for (int n = 0; n < 5; ++n)
            ASSERT_TRUE(writes.add(std::make_unique<Step>(log, n, n == 2), true, 1));
        EXPECT_THROW(writes.finishAll(), std::runtime_error);
        EXPECT_EQ(writes.newest(), nullptr);
    }
    EXPECT_EQ(log.only('f'), named('f', {0, 1, 2}));
    EXPECT_EQ(log.only('t'), named('t', {4, 3}));
}

TEST(OrderedWrites, AnEntryThatFindsTheWalkEndedIsTakenBack) {
    Log log;
    OrderedWrites writes({.threads = 2, .entries = 1}, [] { return true; });
    ASSERT_TRUE(writes.add(std::make_unique<Step>(log, 0), true, 1));
    // No room: the head is finished first, the walk ends there, and the new entry never runs.
    EXPECT_FALSE(writes.add(std::make_unique<Step>(log, 1), true, 1));
    EXPECT_EQ(log.only('f'), named('f', {0}));
    EXPECT_EQ(log.only('t'), named('t', {1}));
    EXPECT_EQ(log.only('r'), named('r', {0}));
}

}  // namespace
}  // namespace velmarq::engine::test
