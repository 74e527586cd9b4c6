// Whether a folder a save made may be shown to the user in the desktop's file manager: only a
// real folder (not a link, not a file) that lies inside the folder the user chose.
#pragma once

#include <QUrl>

#include <filesystem>

namespace velmarq::app {

bool IsSavedFolderToOpen(const std::filesystem::path& folder,
                         const std::filesystem::path& destination);

// The folder holds at least one entry.
bool FolderHoldsEntry(const std::filesystem::path& folder);

// Whether the desktop names a program that shows folders (the default for inode/directory): the
// desktop's opener reports success for a folder even when nothing can show it. True when the
// desktop cannot be asked: its opener decides then.
bool DesktopShowsFolders();

// The desktop's opener; a local folder only when a program shows folders. True when opened.
bool OpenOnDesktop(const QUrl& url);

}  // namespace velmarq::app
