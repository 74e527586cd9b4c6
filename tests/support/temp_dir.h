// A private temporary folder for what a test writes (../shared is read-only), removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmarq::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Leaves the folder in place when this object goes, so that a failing test's files can be
    // examined.
    void keep() { keep_ = true; }
    // Writes bytes to a file of that name inside the folder and returns its path.
    std::filesystem::path write(const std::string& name,
                                const std::vector<std::uint8_t>& bytes) const;
    // What the folder holds now, for tests of what a writer leaves behind.
    std::vector<std::filesystem::path> entries() const;

  private:
    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace velmarq::test
