// The window over a file's front: whatever the order of writes, the file ends with the bytes
// written in place, and its direct writes are whole aligned pages.
#include "store/pst/direct_write_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

constexpr std::size_t kPage = DirectWriteWindow::kPage;

void put(std::vector<std::uint8_t>& file, std::uint64_t at, std::span<const std::uint8_t> bytes) {
    if (file.size() < at + bytes.size())
        file.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

// A file in memory that checks what each call may be asked. Direct writes come from more than
// one thread at once.
struct FakeFile {
    std::mutex mutex;
    std::vector<std::uint8_t> bytes;
    int direct = 0;
    std::vector<std::size_t> directSizes;
    int cached = 0;
    std::vector<std::string> faults;

    DirectWriteWindow::Calls calls() {
        return {.direct =
                    [this](std::uint64_t at, std::span<const std::uint8_t> data) {
                        std::lock_guard lock(mutex);
                        const auto address = reinterpret_cast<std::uintptr_t>(data.data());
                        if (at % kPage != 0 || data.size() % kPage != 0 || data.empty() ||
                            address % kPage != 0)
                            faults.push_back("direct write off pages at " + std::to_string(at));
                        ++direct;
                        directSizes.push_back(data.size());
                        put(bytes, at, data);
                    },
                .cached =
                    [this](std::uint64_t at, std::span<const std::uint8_t> data) {
                        std::lock_guard lock(mutex);
                        ++cached;
                        put(bytes, at, data);
                    },
                .read =
                    [this](std::uint64_t at, std::span<std::uint8_t> out) {
                        std::lock_guard lock(mutex);
                        if (at + out.size() > bytes.size())
                            faults.push_back("read past the end at " + std::to_string(at));
                        for (std::size_t i = 0; i < out.size(); ++i)
                            out[i] = at + i < bytes.size() ? bytes[at + i] : 0;
                    }};
    }
};

// Writes as the PST writer makes them, each one applied in place to `expected` as well: blocks
// one after another across small gaps, a section's map page written once the section is left,
// the header at the start, jumps ahead, writes larger than the window, and flushes between.
struct StreamShape {
    const char* name;
    std::size_t capacity;
    std::size_t kept;
    std::uint32_t seed;
    int writes;
};

class DirectWriteWindowStream : public ::testing::TestWithParam<StreamShape> {};

TEST_P(DirectWriteWindowStream, EndsWithTheBytesWrittenInPlace) {
    const StreamShape& shape = GetParam();
    FakeFile file;
    std::vector<std::uint8_t> expected;
    DirectWriteWindow window(file.calls(), shape.capacity, shape.kept);
    std::mt19937 random(shape.seed);
    const auto below = [&](std::uint64_t n) { return n == 0 ? 0 : random() % n; };
    const auto noise = test::noise(shape.capacity * 2 + 8192, shape.seed);
    const auto write = [&](std::uint64_t at, std::size_t size) {
        const std::size_t from = static_cast<std::size_t>(below(noise.size() - size));
        const auto bytes = std::span(noise).subspan(from, size);
        window.write(at, bytes);
        put(expected, at, bytes);
    };
    std::uint64_t end = 0;
    for (int i = 0; i < shape.writes; ++i) {
        const auto kind = below(100);
        if (kind < 65) {
            const std::uint64_t gap = below(4) == 0 ? below(DirectWriteWindow::kLargestGap + 1) : 0;
            const std::size_t size = below(20) == 0  ? shape.capacity + below(shape.capacity)
                                     : below(3) == 0 ? 1 + below(shape.kept / 2)
                                                     : 64 + below(8192);
            write(end + gap, size);
            end += gap + size;
        } else if (kind < 85 && end > 512) {
            write(end - 512 - below(std::min<std::uint64_t>(end - 512, shape.kept - 1024)), 512);
        } else if (kind < 90) {
            write(0, 564);
            end = std::max<std::uint64_t>(end, 564);
        } else if (kind < 95) {
            end += DirectWriteWindow::kLargestGap + 1 + below(shape.capacity);
            write(end, 100);
            end += 100;
        } else {
            window.flush();
        }
    }
    window.flush();
    EXPECT_TRUE(file.faults.empty()) << file.faults.front();
    ASSERT_EQ(file.bytes.size(), expected.size()) << "the window never pads the file";
    EXPECT_TRUE(file.bytes == expected);
    EXPECT_GT(file.direct, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DirectWriteWindowStream,
    ::testing::Values(StreamShape{"SmallWindow", 256 * 1024, 64 * 1024, 1, 3000},
                      StreamShape{"SmallWindowOtherSeed", 256 * 1024, 64 * 1024, 7, 3000},
                      StreamShape{"TightWindow", 136 * 1024, 64 * 1024, 3, 3000},
                      StreamShape{"DefaultWindow", 4 << 20, 512 << 10, 11, 200}),
    [](const auto& shapeInfo) { return std::string(shapeInfo.param.name); });

// The case it is made for: blocks one after another and each section's map page written when the
// section is left. Everything but the last part page goes out directly, in large writes.
TEST(DirectWriteWindow, LateMapPagesLandInMemory) {
    FakeFile file;
    std::vector<std::uint8_t> expected;
    DirectWriteWindow window(file.calls());
    constexpr std::uint64_t kSection = 253952;  // a map page's reach
    const auto block = test::noise(8192, 5);
    const auto map = test::noise(512, 6);
    std::uint64_t end = 512;  // the first section's map page comes first
    for (std::uint64_t section = 0; section < 200; ++section) {
        const std::uint64_t sectionEnd = (section + 1) * kSection;
        for (; end + block.size() <= sectionEnd; end += block.size() + 64) {
            window.write(end, block);
            put(expected, end, block);
        }
        window.write(section * kSection, map);
        put(expected, section * kSection, map);
        end = sectionEnd + map.size();
    }
    window.write(end, std::span(block).first(100));  // ends off a page
    put(expected, end, std::span(block).first(100));
    window.flush();
    EXPECT_TRUE(file.faults.empty()) << file.faults.front();
    EXPECT_TRUE(file.bytes == expected);
    EXPECT_EQ(file.cached, 1) << "only the last part page goes through the cache";
    EXPECT_LE(file.direct, static_cast<int>(expected.size() / (3 << 20)) + 2);
}

// Runs of a stream's size, about half the window each: the window fills before it writes out,
// so the disk gets writes of all it can send, not of whatever came before the run that did not
// fit.
TEST(DirectWriteWindow, RunsLargerThanTheRoomLeftFillTheWindowFirst) {
    FakeFile file;
    std::vector<std::uint8_t> expected;
    constexpr std::size_t kCapacity = std::size_t{4} << 20;
    constexpr std::size_t kKept = std::size_t{512} << 10;
    DirectWriteWindow window(file.calls(), kCapacity, kKept);
    const auto run = test::noise((std::size_t{2} << 20) + 100, 8);
    std::uint64_t end = 0;
    for (int i = 0; i < 24; ++i, end += run.size()) {
        window.write(end, run);
        put(expected, end, run);
    }
    window.flush();
    EXPECT_TRUE(file.faults.empty()) << file.faults.front();
    EXPECT_TRUE(file.bytes == expected);
    ASSERT_GE(file.directSizes.size(), 2u);
    // All but the flush's last one send everything before the bytes kept back.
    for (std::size_t i = 0; i + 1 < file.directSizes.size(); ++i)
        EXPECT_GE(file.directSizes[i], kCapacity - kKept - kPage) << "write " << i;
}

// A window opened part-way into a page written through the cache starts from the file's bytes.
TEST(DirectWriteWindow, AWindowOpenedMidPageKeepsWhatThePageHolds) {
    FakeFile file;
    DirectWriteWindow window(file.calls(), 256 * 1024, 64 * 1024);
    const auto first = test::noise(kPage + 700, 8);
    const auto second = test::noise(3 * kPage, 9);
    window.write(0, first);
    window.flush();  // the part page after the first whole page goes through the cache
    EXPECT_EQ(file.cached, 1);
    window.write(first.size(), second);
    window.write(10, std::span(second).first(20));  // behind the window: through the cache
    window.flush();
    std::vector<std::uint8_t> expected;
    put(expected, 0, first);
    put(expected, first.size(), second);
    put(expected, 10, std::span(second).first(20));
    EXPECT_TRUE(file.faults.empty()) << file.faults.front();
    EXPECT_TRUE(file.bytes == expected);
}

// Direct writes go on behind the caller: a failed one is thrown by the next call that waits.
TEST(DirectWriteWindow, AFailedDirectWriteIsThrownByTheNextCall) {
    FakeFile file;
    DirectWriteWindow::Calls calls = file.calls();
    calls.direct = [](std::uint64_t, std::span<const std::uint8_t>) {
        throw std::runtime_error("the disk is gone");
    };
    DirectWriteWindow window(calls, 256 * 1024, 64 * 1024);
    window.write(0, test::noise(300 * 1024, 3));  // fills the window once: one write behind
    EXPECT_THROW(window.flush(), std::runtime_error);
    EXPECT_THROW(window.write(0, test::noise(10, 3)), std::runtime_error) << "and stays failed";
}

// A disk takes two writes at once faster than one after the other, and is not left waiting for a
// writing thread to wake: two direct writes go on side by side, a third is handed over behind
// them, and the window goes on filling a fourth buffer meanwhile.
TEST(DirectWriteWindow, TwoWritesGoOnSideBySideAndAThirdWaits) {
    FakeFile file;
    DirectWriteWindow::Calls calls = file.calls();
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    bool released = false;
    calls.direct = [&, direct = calls.direct](std::uint64_t at, std::span<const std::uint8_t> b) {
        {
            std::unique_lock lock(mutex);
            ++begun;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        direct(at, b);
    };
    const std::vector<std::uint8_t> bytes = test::noise(900 * 1024, 9);
    constexpr std::size_t kHandedOver = 3 * 192 * 1024 + 64 * 1024 + 4096;
    DirectWriteWindow window(calls, 256 * 1024, 64 * 1024);
    auto filling = std::async(std::launch::async,
                              [&] { window.write(0, std::span(bytes).first(kHandedOver)); });
    const bool filled = filling.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(filled) << "the window waited for a write to end";
        const bool both =
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return begun >= 2; });
        EXPECT_TRUE(both) << "the second write waited for the first to end";
        EXPECT_EQ(begun, 2) << "the third write began before either ended";
        released = true;
    }
    changed.notify_all();
    filling.get();
    window.write(kHandedOver, std::span(bytes).subspan(kHandedOver));
    window.flush();
    EXPECT_EQ(file.bytes, bytes);
    EXPECT_TRUE(file.faults.empty()) << file.faults.front();
}

TEST(DirectWriteWindow, RefusesAWindowTooSmallForWhatItKeeps) {
    FakeFile file;
    EXPECT_THROW(DirectWriteWindow(file.calls(), 128 * 1024, 64 * 1024), std::invalid_argument);
    EXPECT_THROW(DirectWriteWindow(file.calls(), 256 * 1024 + 1, 64 * 1024), std::invalid_argument);
}

}  // namespace
}  // namespace velmarq::store
