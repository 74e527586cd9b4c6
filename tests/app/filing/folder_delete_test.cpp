// Removing the private temporary folder: only that folder, only a real one of this user.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "app/filing/folder_delete.h"

namespace velmarq::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch directory, in which it builds folders, files and links and then
// calls DeleteFolderTree with a path and the folder it is allowed to remove. QTemporaryDir clears
// the directory when the fixture goes, including what a refused call left behind. The tests look
// at the disk as well as at the returned value.
class FolderDeleteTest : public ::testing::Test {
  protected:
    fs::path root() const { return fs::path(dir.path().toStdString()); }
    // A folder holding one file, to find whole again after a refusal.
    fs::path Filled(const char* name) const {
        const fs::path folder = root() / name;
        fs::create_directories(folder);
        std::ofstream(folder / "keep.txt") << "keep";
        return folder;
    }
    QTemporaryDir dir;
};

TEST_F(FolderDeleteTest, TheOwnFolderGoesWithEverythingInIt) {
    const fs::path own = Filled("CorvTemp_5_0");
    // A nested folder with a file, so removing own takes more than deleting a single level.
    fs::create_directories(own / "sub");
    std::ofstream(own / "sub" / "a.bin") << "a";
    EXPECT_TRUE(app::DeleteFolderTree(own, own));
    EXPECT_FALSE(fs::exists(own));
}

TEST_F(FolderDeleteTest, ALinkInsideIsRemovedNotFollowed) {
    const fs::path outside = Filled("outside");
    const fs::path own = Filled("CorvTemp_5_0");
    fs::create_directory_symlink(outside, own / "link");
    EXPECT_TRUE(app::DeleteFolderTree(own, own));
    EXPECT_FALSE(fs::exists(own));
    // Following the link would have emptied this folder on the way.
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(FolderDeleteTest, RefusedPaths) {
    const fs::path target = Filled("target");
    const fs::path other = Filled("other");
    // Only the path is built here, not the folder: the link below could not be created over an
    // existing one.
    const fs::path own = root() / "CorvTemp_5_0";
    fs::create_directory_symlink(target, own);  // planted in the folder's place
    const fs::path file = root() / "file";
    std::ofstream(file) << "f";
    struct Case {
        const char* name;
        fs::path path;
        // Passing the same path twice is not enough: the link, the file and the missing folder are
        // each named as their own folder and still refused.
        fs::path ownFolder;
    };
    const Case cases[] = {
        {"a link in the folder's place", own, own},
        {"another folder", other, own},
        {"a file as its own folder", file, file},
        {"an empty path", fs::path(), own},
        {"no own folder", other, fs::path()},
        {"a missing folder", root() / "missing", root() / "missing"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(app::DeleteFolderTree(c.path, c.ownFolder)) << c.name;
    }
    // Looks at the link itself, where exists() would look at its target.
    EXPECT_TRUE(fs::is_symlink(own));
    EXPECT_TRUE(fs::exists(target / "keep.txt"));
    EXPECT_TRUE(fs::exists(other / "keep.txt"));
    EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace velmarq::testing
