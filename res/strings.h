// The program's texts, looked up by their numbers. UTF-8.
#pragma once

#include <optional>
#include <string_view>

namespace velmarq::res {

// The text of that number. A number the table lacks is a programming error: it fails an assertion
// in debug builds and gives "" otherwise.
std::string_view StringText(int id);
// The text, or none when the table lacks the number (for tests).
std::optional<std::string_view> FindStringText(int id);

}  // namespace velmarq::res
