// The lists of sample files that tests loop over: a folder that holds none of the files asked for
// is a failure, so that a loop over it cannot pass having checked nothing.
#include "tests/support/fixtures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace velmarq::test {
namespace {

// Points the fixture root at folder while it lives.
class FixturesAt {
  public:
    explicit FixturesAt(const std::filesystem::path& folder) {
        if (const char* old = ::getenv("VELMARQ_FIXTURES"))
            old_ = old;
        ::setenv("VELMARQ_FIXTURES", folder.c_str(), 1);
    }
    ~FixturesAt() {
        if (old_.empty())
            ::unsetenv("VELMARQ_FIXTURES");
        else
            ::setenv("VELMARQ_FIXTURES", old_.c_str(), 1);
    }

  private:
    std::string old_;
};

TEST(Fixtures, AFolderWithoutTheFilesAskedForIsAFailure) {
    TempDir root;
    std::filesystem::create_directory(root.path() / "empty");
    std::filesystem::create_directory(root.path() / "other");
    writeFile(root.path() / "other" / "notes.txt", {1});
    writeFile(root.path() / "other" / "a.pst", {1});
    const FixturesAt fixtures(root.path());

    std::vector<std::string> found;
    EXPECT_NONFATAL_FAILURE(found = fixturePsts({"empty", "other"}), "holds no .pst file");
    EXPECT_EQ(found, std::vector<std::string>{"other/a.pst"});
    EXPECT_NONFATAL_FAILURE(found = fixtureFiles({"empty"}, ""), "holds no file");
    EXPECT_TRUE(found.empty());
    EXPECT_NONFATAL_FAILURE(found = fixtureFiles({"other"}, ".ost"), "holds no .ost file");
    EXPECT_NONFATAL_FAILURE(found = fixturePsts({"missing"}), "fixture folder missing");

    EXPECT_EQ(fixtureFiles({"other"}, ""),
              (std::vector<std::string>{"other/a.pst", "other/notes.txt"}));
}

}  // namespace
}  // namespace velmarq::test
