// The program's private temporary folder, where previews leave attachment files for the reading
// pane: "CorvTemp_5_0" inside a per-user folder that only the user can enter. Both folders are
// made with mode 0700 when missing; an existing one is used only when it is a real folder (not a
// symbolic link), owned by the user and closed to everyone else.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmarq::engine {

inline constexpr const char* kTempFolderName = "CorvTemp_5_0";

struct TempFolderResult {
    std::optional<std::filesystem::path> folder;  // the "CorvTemp_5_0" folder, when usable
    std::string error;                            // why not, otherwise
};

// Where the per-user folder goes: $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp (relative or empty
// values are passed over).
std::filesystem::path DefaultTempRoot();

// The per-user folder "velmarq-<uid>" under root, and "CorvTemp_5_0" in it.
TempFolderResult CreateTempFolder(const std::filesystem::path& root);
TempFolderResult CreateTempFolder();

}  // namespace velmarq::engine
