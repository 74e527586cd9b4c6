// Where the real PST files and fragments shared by the project live, and how tests read them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmarq::test {

// ../shared/fixtures beside the project, or $VELMARQ_FIXTURES when set.
std::filesystem::path fixturesRoot();

// The path of a fixture given relative to the root (e.g. "unicode/pstsdk-sample1.pst"). A missing
// fixture is a test failure with a message saying where it was looked for.
std::filesystem::path fixturePath(const std::string& relative);

// The whole file; empty (and a recorded failure) when it cannot be read.
std::vector<std::uint8_t> readFixture(const std::string& relative);

// Every .pst below the given fixture folders, sorted. A folder missing or holding no such file is
// a test failure: a test over the files must have some to check.
std::vector<std::string> fixturePsts(const std::vector<std::string>& folders);
// Every file below the given fixture folders whose name ends in extension ("" for all), sorted.
std::vector<std::string> fixtureFiles(const std::vector<std::string>& folders,
                                      const std::string& extension);

// A fixture path (or any text) as part of a test's name: every character that is not a letter or a
// digit becomes "_".
std::string testNameOf(std::string text);

std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace velmarq::test
