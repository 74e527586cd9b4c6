// The output file: a temporary name beside the final one, published complete and never over an
// existing file, removed on failure; and the buffering of small writes in front of it.
#include "store/pst/output_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "store/pst/buffered_sink.h"
#include "store/pst/publish_file.h"
#include "store/pst/write_error.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryOutputFile, WritesBesideTheFinalNameAndPublishesWhenComplete) {
    test::TempDir dir;
    const fs::path final = dir.path() / "out.pst";
    TemporaryOutputFile file(final);
    EXPECT_EQ(file.temporaryPath().parent_path(), dir.path());
    EXPECT_NE(file.temporaryPath(), final);
    EXPECT_EQ(file.temporaryPath().filename().string().rfind(".out.pst.", 0), 0u);
    const auto bytes = test::noise(5000, 1);
    file.writeAt(100, bytes);
    file.writeAt(0, std::span(bytes).first(100));
    EXPECT_FALSE(fs::exists(final)) << "nothing under the final name before the end";
    file.commit();
    ASSERT_TRUE(fs::exists(final));
    EXPECT_FALSE(fs::exists(file.temporaryPath()));
    auto expected = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(test::readFile(final), expected);
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(TemporaryOutputFile, DiscardAndDestructionRemoveTheTemporaryFile) {
    test::TempDir dir;
    {
        TemporaryOutputFile file(dir.path() / "a.pst");
        file.writeAt(0, test::noise(10, 1));
        EXPECT_EQ(dir.entries().size(), 1u);
        file.discard();
        EXPECT_TRUE(dir.entries().empty());
        EXPECT_THROW(file.writeAt(0, test::noise(10, 1)), PstWriteError);
    }
    {
        TemporaryOutputFile file(dir.path() / "b.pst");
        file.writeAt(0, test::noise(10, 1));
    }
    EXPECT_TRUE(dir.entries().empty());
}

// A large file is flushed while it is written; the flushes end with the file, whichever way.
TEST(TemporaryOutputFile, ALargeFileIsFlushedAsItGrowsAndEndsWhole) {
    test::TempDir dir;
    const auto piece = test::noise(4096, 3);
    // Pieces far apart make a large file of few bytes: a sparse file.
    constexpr std::uint64_t kApart = std::uint64_t{24} << 20;
    constexpr int kPieces = 12;  // three flushes
    for (const bool keep : {true, false}) {
        const fs::path final = dir.path() / (keep ? "kept.pst" : "dropped.pst");
        TemporaryOutputFile file(final);
        for (int i = 0; i < kPieces; ++i)
            file.writeAt(static_cast<std::uint64_t>(i) * kApart, piece);
        if (!keep) {
            file.discard();
            EXPECT_FALSE(fs::exists(file.temporaryPath()));
            continue;
        }
        file.commit();
        ASSERT_EQ(fs::file_size(final), (kPieces - 1) * kApart + piece.size());
        std::ifstream in(final, std::ios::binary);
        for (int i = 0; i < kPieces; ++i) {
            std::vector<std::uint8_t> read(piece.size());
            in.seekg(static_cast<std::streamoff>(i * kApart));
            in.read(reinterpret_cast<char*>(read.data()),
                    static_cast<std::streamsize>(read.size()));
            EXPECT_EQ(read, piece) << i;
        }
    }
    EXPECT_EQ(dir.entries().size(), 1u);
}

// Whether the folder's file system takes a page written directly.
bool takesDirectWrites(const fs::path& folder) {
    const fs::path probe = folder / "direct-probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_DIRECT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    void* page = std::aligned_alloc(4096, 4096);
    std::memset(page, 1, 4096);
    const bool written = ::pwrite(fd, page, 4096, 0) == 4096;
    std::free(page);
    ::close(fd);
    fs::remove(probe);
    return written;
}

// Written directly where the file system can, through the cache where it cannot: the same file.
TEST(TemporaryOutputFile, AFileWrittenDirectlyEndsAsWritten) {
    test::TempDir dir;
    const fs::path final = dir.path() / "direct.pst";
    TemporaryOutputFile file(final);
    file.writeFrontDirectly();
    std::vector<std::uint8_t> expected;
    const auto write = [&](std::uint64_t at, std::span<const std::uint8_t> bytes) {
        file.writeAt(at, bytes);
        if (expected.size() < at + bytes.size())
            expected.resize(at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // Several windows' worth: direct writes go on side by side.
    const auto run = test::noise(20 << 20, 4);
    write(564, run);                                      // the front, left of the header
    write(1000, std::span(run).first(512));               // far behind the window's end
    write(564 + run.size() - 4000, test::noise(512, 5));  // late, inside it
    file.sync();
    write(564 + run.size(), std::span(run).first(5000));  // goes on after a flush, mid-page
    write(0, test::noise(564, 6));                        // the header, last
    write(expected.size() + (40 << 20), std::span(run).first(777));  // far ahead, off a page
    const bool direct = file.writesFrontDirectly();
    file.commit();
    EXPECT_TRUE(test::readFile(final) == expected);
    EXPECT_EQ(direct, takesDirectWrites(dir.path())) << "direct where the file system takes it";

    // A file that holds bytes already stays with the cache: the window would not know them.
    TemporaryOutputFile begun(dir.path() / "begun.pst");
    begun.writeAt(0, test::noise(100, 7));
    begun.writeFrontDirectly();
    EXPECT_FALSE(begun.writesFrontDirectly());
}

// The descriptor a test file was opened under, found through the process's open files.
int descriptorOf(const fs::path& file) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == file)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// A failed flush is reported by every later flush and by the commit, which publishes nothing: the
// kernel may tell a lost write to one flush only.
TEST(TemporaryOutputFile, AFailedFlushStaysFailed) {
    test::TempDir dir;
    const fs::path final = dir.path() / "out.pst";
    TemporaryOutputFile file(final);
    file.writeAt(0, test::noise(100, 4));
    const int fd = descriptorOf(file.temporaryPath());
    ASSERT_GE(fd, 0);
    // A pipe cannot be flushed: planted under the file's descriptor, the next flush fails.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_EQ(::dup2(pipeEnds[1], fd), fd);
    EXPECT_THROW(file.sync(), PstWriteError);
    // The file is back, but the lost write is not.
    const int restored = ::open(file.temporaryPath().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(restored, 0);
    ASSERT_EQ(::dup2(restored, fd), fd);
    for (const int end : {pipeEnds[0], pipeEnds[1], restored})
        ::close(end);
    EXPECT_THROW(file.sync(), PstWriteError);
    EXPECT_THROW(file.commit(), PstWriteError);
    EXPECT_FALSE(fs::exists(final));
    file.discard();
    EXPECT_TRUE(dir.entries().empty());
}

// A file system with neither a no-replace rename nor hard links, as exFAT through FUSE answers.
int refuseRename(const char*, const char*) {
    errno = EINVAL;
    return -1;
}
int refuseLink(const char*, const char*) {
    errno = EPERM;
    return -1;
}
constexpr NoReplaceCalls kNeitherCall{refuseRename, refuseLink};

// Writes a file at `later` while the output to that name is being written: the commit refuses.
void commitAfterAFileAppeared(const fs::path& later, const std::vector<std::uint8_t>& theirs,
                              const NoReplaceCalls& calls) {
    TemporaryOutputFile file(later, calls);
    file.writeAt(0, test::noise(100, 2));
    test::writeFile(later, theirs);
    try {
        file.commit();
        ADD_FAILURE() << "renamed over a file that appeared meanwhile";
    } catch (const PstWriteError& e) {
        EXPECT_EQ(e.errorNumber(), EEXIST);
    }
}

TEST(TemporaryOutputFile, NeverReplacesAnExistingFile) {
    test::TempDir dir;
    const fs::path final = dir.path() / "taken.pst";
    const std::vector<std::uint8_t> theirs = {1, 2, 3};
    test::writeFile(final, theirs);
    try {
        TemporaryOutputFile file(final);
        ADD_FAILURE() << "opened over an existing file";
    } catch (const PstWriteError& e) {
        EXPECT_EQ(e.errorNumber(), EEXIST);
    }
    // Not even a link or folder of that name.
    fs::create_directory(dir.path() / "folder.pst");
    EXPECT_THROW(TemporaryOutputFile(dir.path() / "folder.pst"), PstWriteError);

    const fs::path later = dir.path() / "later.pst";
    commitAfterAFileAppeared(later, theirs, systemNoReplaceCalls());
    EXPECT_EQ(test::readFile(final), theirs);
    EXPECT_EQ(test::readFile(later), theirs);
    EXPECT_EQ(dir.entries().size(), 3u) << "no temporary file left";
}

TEST(TemporaryOutputFile, AMissingFolderIsReported) {
    test::TempDir dir;
    try {
        TemporaryOutputFile file(dir.path() / "no" / "such" / "out.pst");
        ADD_FAILURE();
    } catch (const PstWriteError& e) {
        EXPECT_EQ(e.errorNumber(), ENOENT);
        // The message names the system's cause, not only the folder.
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Private while written, then the mode of any new file, whichever way the name is taken.
TEST(TemporaryOutputFile, ASavedFileGetsTheModeOfAnyNewFile) {
    const mode_t expected = 0666 & ~currentUmask();
    ASSERT_EQ(SavedFileMode(), expected);
    for (const NoReplaceCalls& calls : {systemNoReplaceCalls(), kNeitherCall}) {
        test::TempDir dir;
        const fs::path final = dir.path() / "out.pst";
        TemporaryOutputFile file(final, calls);
        file.writeAt(0, test::noise(100, 3));
        EXPECT_EQ(modeOf(file.temporaryPath()), 0600u) << "nobody else reads it while written";
        file.commit();
        EXPECT_EQ(modeOf(final), expected);
    }
}

// Without the no-replace rename and hard links, the file is still published whole, and still
// never over an entry that is there.
TEST(TemporaryOutputFile, PublishedWhereTheFileSystemRefusesBothCalls) {
    test::TempDir dir;
    const fs::path final = dir.path() / "out.eml";
    const auto bytes = test::noise(3000, 4);
    {
        TemporaryOutputFile file(final, kNeitherCall);
        file.writeAt(0, bytes);
        file.commit();
    }
    EXPECT_EQ(test::readFile(final), bytes);
    EXPECT_EQ(dir.entries().size(), 1u) << "no temporary file or placeholder left";

    const fs::path later = dir.path() / "later.eml";
    const std::vector<std::uint8_t> theirs = {9, 8, 7};
    commitAfterAFileAppeared(later, theirs, kNeitherCall);
    EXPECT_EQ(test::readFile(later), theirs);
    EXPECT_EQ(dir.entries().size(), 2u);
}

// A rename over the placeholder that fails takes the placeholder back: nothing at the name.
TEST(RenameNoReplace, APlaceholderNeverOutlivesAFailure) {
    test::TempDir dir;
    const fs::path to = dir.path() / "out.rtf";
    EXPECT_EQ(renameNoReplace(dir.path() / "missing", to, kNeitherCall), ENOENT);
    EXPECT_TRUE(dir.entries().empty());
    // A folder cannot be renamed over a file: the placeholder goes again, the folder stays.
    fs::create_directory(dir.path() / "folder");
    EXPECT_NE(renameNoReplace(dir.path() / "folder", to, kNeitherCall), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(to)));
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    // A refusal other than "not offered" is the answer itself.
    const NoReplaceCalls full{[](const char*, const char*) {
                                  errno = ENOSPC;
                                  return -1;
                              },
                              refuseLink};
    EXPECT_EQ(renameNoReplace(dir.path() / "folder", to, full), ENOSPC);
    EXPECT_FALSE(fs::exists(fs::symlink_status(to)));
}

// Counts what reaches the sink behind the buffer.
class CountingSink : public MemorySink {
  public:
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        ++writes;
        MemorySink::writeAt(offset, bytes);
    }
    std::size_t writes = 0;
};

struct Write {
    std::uint64_t offset;
    std::size_t size;
};

struct BufferCase {
    const char* name;
    std::vector<Write> writes;
    std::size_t innerWrites;  // with a 4 KB buffer
};

const BufferCase kBufferCases[] = {
    {"appends gather", {{0, 1000}, {1000, 1000}, {2000, 1000}}, 1},
    {"a full buffer goes on", {{0, 3000}, {3000, 3000}, {6000, 3000}}, 3},
    {"a write inside the buffer lands there", {{0, 3000}, {100, 50}, {3000, 100}}, 1},
    {"a write before the buffer goes first", {{8192, 1000}, {0, 512}, {9192, 10}}, 2},
    {"an overlap comes after the buffer", {{1000, 1000}, {1500, 1000}}, 2},
    {"a gap starts a new buffer", {{0, 100}, {5000, 100}, {5100, 100}}, 2},
    {"large writes pass through", {{0, 100}, {100, 10000}, {10100, 1}}, 3},
};

TEST(BufferedSink, SameBytesAsWritingDirectlyInFewerWrites) {
    for (const BufferCase& c : kBufferCases) {
        SCOPED_TRACE(c.name);
        auto inner = std::make_unique<CountingSink>();
        CountingSink* counting = inner.get();
        BufferedSink buffered(std::move(inner), 4096);
        MemorySink direct;
        std::uint32_t seed = 1;
        for (const Write& w : c.writes) {
            const auto bytes = test::noise(w.size, seed++);
            buffered.writeAt(w.offset, bytes);
            direct.writeAt(w.offset, bytes);
        }
        buffered.sync();
        EXPECT_EQ(counting->bytes(), direct.bytes());
        EXPECT_EQ(counting->writes, c.innerWrites);
    }
}

}  // namespace
}  // namespace velmarq::store
