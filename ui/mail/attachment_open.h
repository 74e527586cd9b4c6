// Whether an attachment file may be handed to the desktop at all: only a file the item job wrote
// into the private temporary folder, reached by no symbolic link.
#pragma once

#include <filesystem>

namespace velmarq::ui {

// True when file is a regular file (not a symbolic link), and it and the real place it names both
// lie inside folder. An empty folder lets nothing through.
bool IsOpenableAttachment(const std::filesystem::path& folder, const std::filesystem::path& file);

}  // namespace velmarq::ui
