// Names of the files and folders that mail saved as files is written to. Folder names, subjects
// and topics come from the mailbox and are untrusted: each goes through the same filter before it
// becomes part of a path, and every path built here stays inside the save's dated folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/save_job.h"

namespace velmarq::engine {

// A path, or why there is none.
struct ExportPathResult {
    std::optional<std::filesystem::path> path;
    std::string error;
    // The system's errno when a call on the file system failed, else 0: tells a destination that
    // fails (IsDestinationErrorNumber) from a name that cannot be made.
    int errorNumber = 0;
};

// The extension of the files of a save format (".msg", ".eml", ".rtf", ".html", ".pdf"); none
// for PST.
std::optional<std::string_view> FileExtensionOf(SaveFormat format);

// A folder name from the mailbox as one step of an export path: each of \ , / : ? * " < > | becomes
// "_", white space is trimmed at both ends, then the mailbox-name filter.
std::string ExportFolderName(std::string_view name);

// The stem of a mail file's name from its subject (or topic): those ten characters are removed; a
// stem of 51 code points or more is cut to 40; when it still has 15 or more and, with the export
// folder's length (in code points), reaches 251, it is cut to 10; then the mailbox-name filter.
// Nothing usable left gives "Unknown". Cuts never split a code point.
std::string ExportStem(std::string_view subjectOrTopic, std::size_t exportFolderLength);

// The length ExportStem weighs a stem against: the export folder's path with the separator that
// follows it, in code points.
std::size_t ExportFolderLength(const std::filesystem::path& exportFolder);

// The first candidate that does not exist: the path itself, then its stem (the path without its
// last four characters) followed by 0, 1, 2 ... and the extension ("x.html" is followed by
// "x.0.html"). Any entry counts as taken, a folder or a dangling link included. Nothing is created:
// the finished file claims the name.
ExportPathResult MakeUniqueMsgName(const std::filesystem::path& path);
// The same with the extension chosen by the format (MSG, EML, RTF, HTML or PDF).
ExportPathResult MakeUniqueExportName(const std::filesystem::path& path, SaveFormat format);

// MakeUniqueExportName for the many files of one save: the same names, but each wanted path's
// numbering goes on where it stopped (the candidates before it were taken), so that many mails of
// one subject cost a few checks each instead of one per earlier mail.
class UniqueExportNames {
  public:
    // The first name free on the disk and not held; a name given and not written is given again.
    ExportPathResult next(const std::filesystem::path& path, SaveFormat format);
    // next(), and the name is held until settled(): its file may still be being written
    // elsewhere, so the disk cannot tell yet that it is taken.
    ExportPathResult hold(const std::filesystem::path& path, SaveFormat format);
    void settled(const std::filesystem::path& given) { held_.erase(given.native()); }

  private:
    // The number of the candidate last given for each wanted path.
    std::unordered_map<std::string, std::uint64_t> candidates_;
    std::unordered_set<std::string> held_;
};

// The folder an item's files go to: the dated folder, then each folder name (outermost first)
// through ExportFolderName. Each folder is created when missing; an existing one is used only when
// it is a real folder, not a symbolic link; every step must lie inside the dated folder.
ExportPathResult CreateExportFolders(const std::filesystem::path& datedFolder,
                                     const std::vector<std::string>& folderNames);

// Removes the folder and every folder below it when none of them holds anything but empty
// folders; links are never followed. What holds a file is left.
void RemoveEmptyFolderTree(const std::filesystem::path& folder);

}  // namespace velmarq::engine
