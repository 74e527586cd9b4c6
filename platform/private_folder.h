// A folder only the user may enter: made with mode 0700 when missing, and used only when it is a
// real folder (not a symbolic link), owned by the user and closed to everyone else.
#pragma once

#include <filesystem>
#include <string>

namespace velmarq::platform {

// Makes the folder (its parent must exist) or checks the one there; empty when it can be used,
// else why not.
std::string MakePrivateFolder(const std::filesystem::path& folder);

}  // namespace velmarq::platform
