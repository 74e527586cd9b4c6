// Names taken from a mailbox (folder names, subjects, attachment names) are untrusted: before one
// becomes part of a path it goes through this one filter, and the final path is checked to lie
// inside the folder the user chose.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmarq::platform {

// The longest name the filter returns, in bytes (cut at a UTF-8 character boundary).
inline constexpr std::size_t kMaxNameBytes = 200;

// Removes "/", "\", NUL and every other control character, the bidirectional controls (U+202E
// and the others IsBidiControl names) and non-characters; drops leading dots and trailing dots
// and blanks; cuts to kMaxNameBytes without splitting a character; "" (also what is left after
// the rest), "." and ".." become "_". Invalid UTF-8 bytes are kept: file systems here take any
// byte but "/" and NUL.
std::string SanitizeMailboxName(std::string_view name);

// The longest prefix of s of at most limit bytes that does not end inside a UTF-8 character.
std::string_view CutAtCharacter(std::string_view s, std::size_t limit);

// True when path, made absolute and normal, lies strictly inside folder (also made absolute and
// normal). Neither needs to exist; symbolic links are not followed.
bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace velmarq::platform
