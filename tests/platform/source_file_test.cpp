#include "platform/source_file.h"

#include "platform/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <vector>

#include "tests/support/source_faults.h"
#include "tests/support/temp_dir.h"

namespace velmarq::platform {
namespace {

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 13 + 1);
    return v;
}

TEST(SourceFile, ReadsAndZeroFillsPastTheEnd) {
    test::TempDir dir;
    const auto bytes = pattern(10000);
    SourceFile f;
    ASSERT_TRUE(f.open(dir.write("a.pst", bytes).string()));
    EXPECT_EQ(f.size(), 10000u);

    std::vector<std::uint8_t> out(100, 0xEE);
    EXPECT_EQ(f.readAt(9950, out).bytesRead, 50u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 50, bytes.begin() + 9950));
    EXPECT_TRUE(std::all_of(out.begin() + 50, out.end(), [](auto b) { return b == 0; }));

    std::fill(out.begin(), out.end(), 0xEE);
    EXPECT_EQ(f.readAt(1ull << 40, out).bytesRead, 0u) << "offsets beyond 4 GB are fine";
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto b) { return b == 0; }));
}

TEST(SourceFile, OpensReadOnlyAndRefusesWhatIsNotAFile) {
    test::TempDir dir;
    const auto path = dir.write("ro.pst", pattern(64));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);  // a read-only source is the normal case
    SourceFile f;
    EXPECT_TRUE(f.open(path.string()));
    EXPECT_FALSE(f.open(dir.path().string()));
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(f.open((dir.path() / "missing").string()));
}

// A disk that refuses some ranges: the bad units read as zeros and are counted; the rest of the
// request still arrives.
class FailingFile : public SourceFile {
  public:
    std::uint64_t badFrom = 0, badTo = 0;
    std::uint64_t calls = 0;

  protected:
    long long readRaw(std::uint64_t offset, std::uint8_t* out, std::size_t length) override {
        ++calls;
        if (offset < badTo && offset + length > badFrom)
            return -1;
        return SourceFile::readRaw(offset, out, length);
    }
};

TEST(SourceFile, BadSectorsCostOnlyTheirOwnUnits) {
    test::TempDir dir;
    const auto bytes = pattern(64 * 1024);
    FailingFile f;
    ASSERT_TRUE(f.open(dir.write("bad.pst", bytes).string()));
    f.badFrom = 5 * SourceFile::kRetryUnit + 100;
    f.badTo = f.badFrom + 10;

    std::vector<std::uint8_t> out(bytes.size());
    const auto r = f.readAt(0, out);
    EXPECT_EQ(r.bytesRead, bytes.size());
    EXPECT_EQ(r.unreadable, SourceFile::kRetryUnit);
    EXPECT_EQ(f.unreadableBytes(), SourceFile::kRetryUnit);
    const std::size_t unit = 5 * SourceFile::kRetryUnit;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + unit, bytes.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + unit, out.begin() + unit + SourceFile::kRetryUnit,
                            [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::equal(out.begin() + unit + SourceFile::kRetryUnit, out.end(),
                           bytes.begin() + unit + SourceFile::kRetryUnit));
}

// Blocks read one after another, as a large value's are: the reads come from a window read
// ahead, in a few system calls, and give the file's bytes up to its end.
TEST(ReadAhead, FollowingReadsShareFewSystemCalls) {
    test::TempDir dir;
    const auto bytes = pattern(3 * ReadAhead::kWindow + 5000);
    FailingFile f;  // fails nowhere: counts the calls
    ASSERT_TRUE(f.open(dir.write("seq.pst", bytes).string()));
    ReadAhead reader(f);
    std::size_t blocks = 0;
    // 8,176 bytes of data, a 16-byte trailer left out: the next block starts 16 bytes on.
    for (std::uint64_t at = 0; at < bytes.size(); at += 8192, ++blocks) {
        std::vector<std::uint8_t> out(8176, 0xEE);
        const auto r = reader.readAt(at, out);
        const std::size_t inFile = std::min<std::size_t>(out.size(), bytes.size() - at);
        ASSERT_EQ(r.bytesRead, inFile) << at;
        ASSERT_TRUE(std::equal(out.begin(), out.begin() + inFile, bytes.begin() + at)) << at;
        ASSERT_TRUE(std::all_of(out.begin() + inFile, out.end(), [](auto b) { return b == 0; }));
    }
    EXPECT_LE(f.calls, 8u) << blocks << " blocks";
    // A read elsewhere goes to the file as it is.
    const auto before = f.calls;
    std::vector<std::uint8_t> out(100);
    reader.readAt(100000, out);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 100000));
    EXPECT_EQ(f.calls, before + 1);
}

// A window that meets a bad sector reads nothing and counts nothing: only a block that holds the
// bad sector is lost, and the file reports a failure only then.
TEST(ReadAhead, ABadSectorAheadCostsOnlyTheBlockThatHoldsIt) {
    test::TempDir dir;
    const auto bytes = pattern(2 * ReadAhead::kWindow);
    FailingFile f;
    ASSERT_TRUE(f.open(dir.write("bad.pst", bytes).string()));
    f.badFrom = 20 * 8192 + 100;
    f.badTo = f.badFrom + 10;
    ReadAhead reader(f);
    for (std::uint64_t at = 0; at < 20 * 8192; at += 8192) {
        std::vector<std::uint8_t> out(8176);
        EXPECT_EQ(reader.readAt(at, out).unreadable, 0u) << at;
        ASSERT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + at)) << at;
    }
    EXPECT_FALSE(f.readFailed());
    std::vector<std::uint8_t> out(8176);
    EXPECT_EQ(reader.readAt(20 * 8192, out).unreadable, SourceFile::kRetryUnit);
    EXPECT_TRUE(f.readFailed());
    EXPECT_EQ(f.unreadableBytes(), SourceFile::kRetryUnit);
    // Past it, the reads go on.
    EXPECT_EQ(reader.readAt(21 * 8192, out).unreadable, 0u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 21 * 8192));
}

// A FIFO named like a mailbox: opening it must neither wait for a writer nor take it.
TEST(SourceFile, RefusesAFifoWithoutWaiting) {
    test::TempDir dir;
    const std::string fifo = (dir.path() / "x.pst").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto opened = std::async(std::launch::async, [&] {
        SourceFile f;
        const bool taken = f.open(fifo);
        return std::make_pair(taken, f.openError());
    });
    if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the blocked open go, so that the test ends, then fail it.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        opened.wait();
        if (writer >= 0)
            ::close(writer);
        FAIL() << "opening a FIFO waited for a writer";
    }
    const auto [taken, error] = opened.get();
    EXPECT_FALSE(taken);
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(SourceFile::openErrorText(error), "not a regular file");
}

// A read the system refuses, or a file that became shorter than when it was opened, is kept as
// the file's read failure, in words; the bytes still read as zeros.
TEST(SourceFile, KeepsTheFirstReadFailure) {
    test::TempDir dir;
    const auto bytes = pattern(64 * 1024);
    const auto path = dir.write("a.pst", bytes).string();
    const struct {
        test::SourceFault fault;
        std::uint64_t kept;
        const char* text;
    } cases[] = {
        {test::SourceFault::ReadError, 0, "Input/output error"},
        {test::SourceFault::Shrink, 10000, "the file became shorter while it was read"},
        {test::SourceFault::Shrink, 0, "the file became shorter while it was read"},
    };
    for (const auto& c : cases) {
        test::FaultySourceFile f(c.fault, 1, c.kept);
        ASSERT_TRUE(f.open(path));
        std::vector<std::uint8_t> out(20000, 0xEE);
        f.readAt(0, out);
        EXPECT_FALSE(f.readFailed()) << c.text << ": the first read is good";
        EXPECT_EQ(f.readFailureText(), "");
        std::fill(out.begin(), out.end(), 0xEE);
        f.readAt(0, out);
        EXPECT_TRUE(f.readFailed()) << c.text;
        EXPECT_EQ(f.readFailureText(), c.text);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.kept),
                               bytes.begin()))
            << c.text;
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(c.kept), out.end(),
                                [](auto b) { return b == 0; }))
            << c.text;
        // Opened again: a new start.
        ASSERT_TRUE(f.open(path));
        EXPECT_FALSE(f.readFailed());
    }
}

// A file that ends where it ended when opened is not a failure, however far past its end a read
// asks.
TEST(SourceFile, ReadingPastTheEndIsNoFailure) {
    test::TempDir dir;
    SourceFile f;
    ASSERT_TRUE(f.open(dir.write("a.pst", pattern(10000)).string()));
    std::vector<std::uint8_t> out(100);
    f.readAt(9950, out);
    f.readAt(20000, out);
    EXPECT_FALSE(f.readFailed());
}

}  // namespace
}  // namespace velmarq::platform
