// How a finished output file takes its final name: never in place of an entry that is there, on
// every file system the user may save to, and with the permissions any saved file gets.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace velmarq::store {

// The calls some file systems refuse (exFAT through FUSE has neither): a seam, so that tests can
// act as such a file system. Each gives 0, or -1 with errno set, as the system calls do.
struct NoReplaceCalls {
    int (*renameNoReplace)(const char* from, const char* to);  // renameat2, RENAME_NOREPLACE
    int (*hardLink)(const char* from, const char* to);
};
const NoReplaceCalls& systemNoReplaceCalls();

// Moves `from` to `to` without replacing anything at `to`: a no-replace rename, else a hard link,
// else the name taken first by an exclusive create and the file renamed over that placeholder,
// which is this step's own (it goes again on any failure). Gives 0 or the failure's errno; EEXIST
// when an entry is at `to`, which is left as it is.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                    const NoReplaceCalls& calls = systemNoReplaceCalls());

// The mode a saved file gets: 0666 less the process's umask, read once when the program starts
// (umask can only be read by setting it, which no thread may do while others create files).
mode_t SavedFileMode();

}  // namespace velmarq::store
