// The program's texts, looked up by their numbers. UTF-8.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace velmarq::res {

struct StringEntry {
    int id;
    std::string_view text;
};

// The text of that number. A number the table lacks is a programming error: it fails an assertion
// in debug builds and gives "" otherwise.
std::string_view StringText(int id);
// The text, or none when the table lacks the number (for tests).
std::optional<std::string_view> FindStringText(int id);
// The whole table, sorted by number (for tests).
std::span<const StringEntry> AllStrings();

}  // namespace velmarq::res
