// What the measurement program lists for a file: its item lines and its totals, read back from its
// JSON lines, so that a test can hold the window's recovery of the same file against it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmarq::testing {

struct ProbeItem {
    std::string folder;  // folder names from the top folder down, joined by "/"
    std::uint32_t kind = 0;
    std::string subject;
    std::uint64_t attachments = 0;
};

struct ProbeListing {
    std::vector<ProbeItem> items;
    std::uint64_t folders = 0;
    std::map<std::string, std::uint64_t> itemsByKind;  // "mail", "contact", "dist_list"...
    std::uint64_t mailCounted = 0;  // listed mail less Outlook's own items, which are not counted
};

// The program, when this build has it: the one built beside the tests, else the one named by
// $VELMARQ_PROBE (a sanitizer build may point at a release build's).
std::optional<std::filesystem::path> ProbeProgram();

// Runs the program on the file through the chosen scan; nullopt when it failed or printed no
// totals.
std::optional<ProbeListing> RunProbe(const std::filesystem::path& program,
                                     const std::filesystem::path& file, bool advance);

// The members of one flat JSON object line; a nested object's members are named "outer.inner".
// Strings are unescaped to UTF-8; numbers are kept as their text.
std::map<std::string, std::string> JsonMembers(const std::string& line);

}  // namespace velmarq::testing
