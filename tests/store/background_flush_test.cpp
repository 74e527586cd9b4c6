// Flushes asked while a file is written run behind the writer; the first failure is kept for
// the final flush, which the kernel may not tell again.
#include "store/pst/background_flush.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

TEST(BackgroundFlush, FlushesAskedOfAFileSucceed) {
    test::TempDir dir;
    test::writeFile(dir.path() / "f", test::noise(1 << 16, 1));
    const int fd = ::open((dir.path() / "f").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        BackgroundFlush flush(fd);
        for (int i = 0; i < 20; ++i)
            flush.request();
        EXPECT_EQ(flush.stop(), 0);
        EXPECT_EQ(flush.stop(), 0) << "a second stop has nothing to wait for";
    }
    ::close(fd);
}

TEST(BackgroundFlush, AFailedFlushIsKeptUntilTheEnd) {
    // A pipe cannot be flushed: its flush fails as a failing disk's would.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        BackgroundFlush flush(ends[1]);
        flush.request();
        EXPECT_EQ(flush.stop(), EINVAL);
        EXPECT_EQ(flush.error(), EINVAL);
    }
    {
        BackgroundFlush neverAsked(ends[1]);
        EXPECT_EQ(neverAsked.stop(), 0);
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace velmarq::store
