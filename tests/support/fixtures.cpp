#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace velmarq::test {

std::filesystem::path fixturesRoot() {
    if (const char* env = std::getenv("VELMARQ_FIXTURES"); env && *env)
        return env;
    return VELMARQ_DEFAULT_FIXTURES;
}

std::filesystem::path fixturePath(const std::string& relative) {
    const auto path = fixturesRoot() / relative;
    if (!std::filesystem::is_regular_file(path))
        ADD_FAILURE() << "fixture missing: " << path
                      << " (the shared fixtures belong in ../shared/fixtures beside the project, "
                         "or set VELMARQ_FIXTURES)";
    return path;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

std::vector<std::uint8_t> readFixture(const std::string& relative) {
    auto bytes = readFile(fixturePath(relative));
    if (bytes.empty())
        ADD_FAILURE() << "fixture empty or unreadable: " << relative;
    return bytes;
}

std::vector<std::string> fixturePsts(const std::vector<std::string>& folders) {
    return fixtureFiles(folders, ".pst");
}

std::string testNameOf(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

std::vector<std::string> fixtureFiles(const std::vector<std::string>& folders,
                                      const std::string& extension) {
    std::vector<std::string> out;
    for (const auto& folder : folders) {
        const auto dir = fixturesRoot() / folder;
        if (!std::filesystem::is_directory(dir)) {
            ADD_FAILURE() << "fixture folder missing: " << dir;
            continue;
        }
        const std::size_t before = out.size();
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file() &&
                (extension.empty() || entry.path().extension() == extension))
                out.push_back(folder + "/" + entry.path().filename().string());
        // A loop over none would pass having checked nothing.
        if (out.size() == before)
            ADD_FAILURE() << "fixture folder " << dir << " holds no "
                          << (extension.empty() ? "file" : extension + " file");
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace velmarq::test
