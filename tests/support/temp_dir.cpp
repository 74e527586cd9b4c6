#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/fixtures.h"

namespace velmarq::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmarq-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
}

TempDir::~TempDir() {
    if (keep_)
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name,
                                     const std::vector<std::uint8_t>& bytes) const {
    const auto file = path_ / name;
    writeFile(file, bytes);
    return file;
}

std::vector<std::filesystem::path> TempDir::entries() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(path_))
        out.push_back(e.path());
    return out;
}

}  // namespace velmarq::test
