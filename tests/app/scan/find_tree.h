// A folder tree for the mailbox-file search tests, with what the search must find in it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/scan/pst_file_finder.h"
#include "tests/support/temp_dir.h"

namespace velmarq::app::test {

inline constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

// Under its root: "a.pst" (1023 bytes), "B.PST" (1536), a hidden ".h.pst", a sparse 1 GiB
// "big.pst", "linked.pst" (a link to a file outside the root), "notes.txt", "dirlink.pst" (a link
// to a folder), a folder "x.pst" holding "inner.pst", "sub/c.pst", "sub/deep/d.pst",
// "sub/deep/up" (a link back to the root), and "locked/e.pst", whose folder the opener below
// refuses.
class FindTree {
  public:
    FindTree();
    // A held opening is let go, so no walk is left waiting.
    ~FindTree() { Release(); }
    FindTree(const FindTree&) = delete;
    FindTree& operator=(const FindTree&) = delete;

    const std::filesystem::path& root() const { return m_dir.path(); }
    std::string rootText() const { return m_dir.path().string(); }
    // The files the walk must list, in order, as paths under the root.
    static std::vector<std::string> ExpectedNames();
    static std::vector<std::string> TopNames();
    std::vector<std::string> Paths(const std::vector<std::string>& names) const;
    std::string Path(const std::string& name) const;

    // Opens folders the usual way, except "locked", which fails as an unreadable folder does;
    // with `holdAt` set, the opening of that folder waits until Release.
    PstFileFinder::OpenFolder Opener(std::string holdAt = {});
    bool Held() const { return m_held.load(); }
    void Release();

  private:
    velmarq::test::TempDir m_dir;
    velmarq::test::TempDir m_outside;
    std::atomic<bool> m_held{false};
    std::promise<void> m_release;
    std::shared_future<void> m_released;
    bool m_releasedOnce = false;
};

}  // namespace velmarq::app::test
