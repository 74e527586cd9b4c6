// unrtf (Debian unrtf) as an oracle for the visible text of an RTF file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmarq::test {

// The text `unrtf --text` gives for the file, without the banner it puts first; nothing when it
// cannot be run or fails. Its output is in Latin-1: compare ASCII documents only.
std::optional<std::string> unrtfText(const std::filesystem::path& rtf);

// The words of a text, split at white space: what readers that lay out lines differently still
// agree on.
std::vector<std::string> textWords(const std::string& text);

}  // namespace velmarq::test
