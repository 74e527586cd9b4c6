// The walk for mailbox files: which entries it lists, where it never goes, and its stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include "app/scan/pst_file_finder.h"
#include "tests/app/scan/find_tree.h"

namespace velmarq::app {
namespace {

using test::FindTree;

// Checks the finder by walking a tree on disk and comparing the paths, sizes, times and batches it
// hands over. Most walks go through RunWalk, which gathers the batches into one Walk, so that the
// order of the files and the cuts between batches can be checked apart. The tests of the stop and
// of the kernel's folders give the finder an opener of their own, which records each folder it is
// asked to open. The extension check and the path joining are tested directly, without a walk.
struct Walk {
    std::vector<FoundPstFile> files;
    std::vector<std::size_t> batchSizes;
    // What Find itself returned, kept apart from files so that a count differing from the files
    // handed over shows.
    std::size_t returned = 0;

    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& file : files)
            out.push_back(file.path);
        return out;
    }
    // Matches the whole path exactly. The pointer leads into files, so it holds only while this
    // Walk lives unchanged; null means the file was not listed.
    const FoundPstFile* find(const std::string& path) const {
        for (const auto& file : files) {
            if (file.path == path)
                return &file;
        }
        return nullptr;
    }
};

Walk RunWalk(const PstFileFinder& finder, const std::string& start, bool subfolders,
             PstFileFinder::StopRequested stop = {}) {
    Walk walk;
    walk.returned = finder.Find(start, subfolders, stop, [&walk](std::vector<FoundPstFile>&& b) {
        walk.batchSizes.push_back(b.size());
        // The named parameter b is an lvalue here, so its entries are copied into files, in the
        // order they came.
        walk.files.insert(walk.files.end(), b.begin(), b.end());
    });
    return walk;
}

TEST(PstFileFinder, NamesEndingInPstInAnyCase) {
    // The dot is required but a stem is not: ".pst" counts and "pst" does not. The last name has a
    // two-byte character in place of the s, which must not be folded into one; its escape ends
    // before the t, which is no hex digit.
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"a.pst", true},   {"B.PST", true},  {"c.PsT", true},  {".pst", true},
        {".h.pst", true},  {"pst", false},   {"a.ost", false}, {"a.pst.bak", false},
        {"a.pstx", false}, {"a_pst", false}, {"", false},      {"a.p\xc5\x9bt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasPstExtension(c.name), c.listed) << c.name;
}

TEST(PstFileFinder, PathsNeverDoubleTheSeparator) {
    // A separator is added only where the folder does not end in one: "/x" and "/x/" both give
    // "/x/a.pst". An empty folder gives the same path as the root.
    const struct {
        const char* folder;
        const char* path;
    } cases[] = {{"/", "/a.pst"}, {"/x", "/x/a.pst"}, {"/x/", "/x/a.pst"}, {"", "/a.pst"}};
    for (const auto& c : cases)
        EXPECT_EQ(JoinFolderPath(c.folder, "a.pst"), c.path) << c.folder;
}

TEST(PstFileFinder, ListsFilesAndLinksToFilesButNoFoldersLinksToFoldersOrUnreadableFolders) {
    FindTree tree;
    const Walk walk = RunWalk(PstFileFinder(tree.Opener()), tree.rootText(), true);
    // Comparing vectors checks the order of the walk as well as its contents.
    EXPECT_EQ(walk.paths(), tree.Paths(FindTree::ExpectedNames()));
    EXPECT_EQ(walk.returned, FindTree::ExpectedNames().size());

    // 1023 and 1536 are no multiples of 1024, so a size rounded to whole kilobytes would fail.
    const struct {
        const char* name;
        std::uint64_t size;
    } sizes[] = {{"a.pst", 1023}, {"B.PST", 1536}, {"big.pst", test::kGiB}, {"linked.pst", 2048}};
    for (const auto& s : sizes) {
        const FoundPstFile* file = walk.find(tree.Path(s.name));
        // Has to be an ASSERT, since the next line dereferences the pointer.
        ASSERT_NE(file, nullptr) << s.name;
        EXPECT_EQ(file->size, s.size) << s.name;
    }
}

TEST(PstFileFinder, AStartFolderEndingInASeparatorGivesSinglePaths) {
    FindTree tree;
    const Walk walk = RunWalk(PstFileFinder(tree.Opener()), tree.rootText() + "/", false);
    // The same list as for a start without the separator, so the extra one must leave no trace in
    // the paths.
    EXPECT_EQ(walk.paths(), tree.Paths(FindTree::TopNames()));
}

TEST(PstFileFinder, WithoutSubfoldersOnlyTheStartFolder) {
    FindTree tree;
    const Walk walk = RunWalk(PstFileFinder(tree.Opener()), tree.rootText(), false);
    EXPECT_EQ(walk.paths(), tree.Paths(FindTree::TopNames()));
}

TEST(PstFileFinder, TimesAreThoseOfTheFile) {
    FindTree tree;
    const std::string path = tree.Path("a.pst");
    // The two values differ so that accessed and modified cannot be swapped unnoticed.
    const timespec times[2] = {{1'000'000'000, 0}, {999'000'000, 0}};  // accessed, modified
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const Walk walk = RunWalk(PstFileFinder(tree.Opener()), tree.rootText(), false);
    const FoundPstFile* file = walk.find(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->accessed, 1'000'000'000);
    EXPECT_EQ(file->modified, 999'000'000);
    // Made just now, long after the times set above, where the file system keeps it.
    if (file->created) {
        // The bound lies above both times set, so a creation time taken from either of them fails.
        EXPECT_GT(*file->created, 1'500'000'000);
    }
}

TEST(PstFileFinder, BatchesKeepTheOrderAndTheirSize) {
    FindTree tree;
    const Walk walk = RunWalk(PstFileFinder(tree.Opener(), 2), tree.rootText(), true);
    EXPECT_EQ(walk.paths(), tree.Paths(FindTree::ExpectedNames()));
    // Five in the top folder in twos, then one per folder below.
    EXPECT_EQ(walk.batchSizes, (std::vector<std::size_t>{2, 2, 1, 1, 1, 1}));
}

TEST(PstFileFinder, StopIsAskedBeforeEveryEntry) {
    FindTree tree;
    std::vector<std::string> opened;
    // Batches of one hand each file over as soon as it is found, which lets the second walk below
    // stop after exactly one.
    const PstFileFinder finder(
        [&](const std::string& path) {
            opened.push_back(path);
            return PstFileFinder::OpenFolderForReading(path);
        },
        1);
    // Stopped from the start: not even the start folder is opened.
    const Walk none = RunWalk(finder, tree.rootText(), true, [] { return true; });
    EXPECT_TRUE(none.files.empty());
    EXPECT_TRUE(opened.empty());

    // Stopped once the first file has been handed over: nothing after it.
    Walk one;
    // Calls Find directly because the stop has to look at the files already handed over, which
    // RunWalk keeps to itself until it returns.
    one.returned = finder.Find(
        tree.rootText(), true, [&one] { return !one.files.empty(); },
        [&one](std::vector<FoundPstFile>&& batch) {
            one.files.insert(one.files.end(), batch.begin(), batch.end());
        });
    EXPECT_EQ(one.paths(), tree.Paths({".h.pst"}));
    EXPECT_EQ(one.returned, 1u);
    // opened is shared by both walks, so this also relies on the first one having left it empty.
    EXPECT_EQ(opened, std::vector<std::string>{tree.rootText()});
}

TEST(PstFileFinder, NeverEntersTheKernelsFileSystemsBelowTheStart) {
    struct stat proc {};
    if (stat("/proc/self", &proc) != 0)
        GTEST_SKIP() << "no /proc here";
    std::vector<std::string> opened;
    std::mutex lock;
    // Only the root and the two kernel folders may be opened; the walk must not go below them.
    const PstFileFinder finder([&](const std::string& path) {
        {
            const std::lock_guard guard(lock);
            opened.push_back(path);
        }
        if (path == "/" || path == "/proc" || path == "/sys")
            return PstFileFinder::OpenFolderForReading(path);
        // Refused like a failed open, which keeps a walk from "/" off the rest of the machine's
        // disks.
        return -1;
    });
    const Walk walk = RunWalk(finder, "/", true);
    // Shows that the walk did reach /proc; otherwise the checks below could pass without proving
    // anything.
    EXPECT_NE(std::find(opened.begin(), opened.end(), "/proc"), opened.end());
    for (const auto& path : opened) {
        // rfind from position 0 gives 0 only when the path starts with the prefix, so "/proc"
        // itself passes and "/proc/1" would fail.
        EXPECT_NE(path.rfind("/proc/", 0), 0u) << path;
        EXPECT_NE(path.rfind("/sys/", 0), 0u) << path;
        EXPECT_NE(path.rfind("//", 0), 0u) << path;
    }
    for (const auto& path : walk.paths())
        EXPECT_NE(path.rfind("//", 0), 0u) << path;
}

}  // namespace
}  // namespace velmarq::app
