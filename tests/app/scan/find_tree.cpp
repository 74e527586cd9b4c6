/*
 * Builds a small folder tree on disk for searches to walk, and says which of its files they must
 * list. The expected names are written by hand, so a mailbox file added in the constructor must be
 * added to them too. The function from Opener can stop a walk at one folder: it raises the flag
 * that Held reads, then waits for the future that Release fulfils. It keeps a pointer to the tree,
 * which must therefore outlive the walk.
 */
#include "tests/app/scan/find_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <utility>

namespace velmarq::app::test {
namespace {

namespace fs = std::filesystem;

// Opening the stream creates the file; resize_file then sets its length without writing any data.
void WriteSized(const fs::path& path, std::uint64_t size) {
    { std::ofstream(path, std::ios::binary); }
    fs::resize_file(path, size);
}

}  // namespace

FindTree::FindTree() : m_released(m_release.get_future().share()) {
    const fs::path& top = root();
    WriteSized(top / "a.pst", 1023);
    WriteSized(top / "B.PST", 1536);
    WriteSized(top / ".h.pst", 10);
    WriteSized(top / "big.pst", kGiB);  // no blocks written: sparse
    WriteSized(top / "notes.txt", 5);
    WriteSized(m_outside.path() / "target.pst", 2048);
    fs::create_symlink(m_outside.path() / "target.pst", top / "linked.pst");
    fs::create_directories(top / "x.pst");
    WriteSized(top / "x.pst" / "inner.pst", 1);
    fs::create_directories(top / "sub" / "deep");
    WriteSized(top / "sub" / "c.pst", 2);
    WriteSized(top / "sub" / "deep" / "d.pst", 3);
    // Read from "sub/deep", "../.." is the root, so a walk that followed folder links would go
    // round in circles.
    fs::create_directory_symlink("../..", top / "sub" / "deep" / "up");
    fs::create_directory_symlink(top / "sub", top / "dirlink.pst");
    fs::create_directories(top / "locked");
    WriteSized(top / "locked" / "e.pst", 4);
}

std::vector<std::string> FindTree::TopNames() {
    return {".h.pst", "B.PST", "a.pst", "big.pst", "linked.pst"};
}

std::vector<std::string> FindTree::ExpectedNames() {
    // The files of a folder come before those of its subfolders, and capitals before small
    // letters.
    auto names = TopNames();
    names.insert(names.end(), {"sub/c.pst", "sub/deep/d.pst", "x.pst/inner.pst"});
    return names;
}

std::string FindTree::Path(const std::string& name) const {
    return rootText() + "/" + name;
}

std::vector<std::string> FindTree::Paths(const std::vector<std::string>& names) const {
    std::vector<std::string> paths;
    for (const auto& name : names)
        paths.push_back(Path(name));
    return paths;
}

PstFileFinder::OpenFolder FindTree::Opener(std::string holdAt) {
    const std::string locked = Path("locked");
    const std::string held = holdAt.empty() ? std::string() : Path(holdAt);
    return [this, locked, held](const std::string& path) {
        if (path == locked) {
            // Refused here rather than by permissions, which would not stop the superuser.
            errno = EACCES;
            return -1;
        }
        if (!held.empty() && path == held) {
            m_held.store(true);
            m_released.wait();
        }
        return PstFileFinder::OpenFolderForReading(path);
    };
}

void FindTree::Release() {
    // The destructor calls this again after a test has, and setting a promise twice throws.
    if (!std::exchange(m_releasedOnce, true))
        m_release.set_value();
}

}  // namespace velmarq::app::test
