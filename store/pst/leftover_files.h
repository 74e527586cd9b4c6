// What a save killed before its end leaves in the destination folder, and how a later save finds
// and removes it. A temporary file's name carries its process's id and start time, so that a
// later process can tell a dead save's file from one still being written. A kill between the two
// steps of a commit on a file system without a no-replace rename or hard links also leaves an
// empty placeholder under the final name, beside the temporary file it was made for.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace velmarq::store {

// A process as the names of its temporary files tell it: its id and its start time (clock ticks
// since the system started), which tells it from a later process given the same id.
struct SaveOwner {
    pid_t pid = 0;
    unsigned long long startTicks = 0;
    bool operator==(const SaveOwner&) const = default;
};

// The process with that id as it runs now; nothing when there is none (or /proc cannot tell).
std::optional<SaveOwner> RunningProcess(pid_t pid);

// The name pattern of a temporary file for finalName written by owner, for mkostemps: hidden,
// beside the final name, "XXXXXX" then ".part" at its end.
std::string TemporaryNamePattern(const std::string& finalName, const SaveOwner& owner);
constexpr int kTemporarySuffixLength = 5;  // ".part"

// The same for this process (a forked child is known as itself). Without /proc to tell the
// process's start time, the name carries no owner and is never taken for a dead save's.
std::string TemporaryNamePatternOfThisProcess(const std::string& finalName);

// What a temporary file's name tells: the final name it was for and its owner.
struct TemporaryName {
    std::string finalName;
    SaveOwner owner;
};
std::optional<TemporaryName> ParseTemporaryName(const std::string& name);

// Removes from folder the temporary files of saves whose process is gone (its id not running, or
// running with another start time), and the empty placeholder such a save left under the final
// name of one: a file at that name that is empty and not older than the temporary file. Never
// anything else, whatever its size; failures to remove are left for a later save.
void RemoveDeadSavesLeftovers(const std::filesystem::path& folder);

// The same at most once a minute per folder in this process: a save of many files pays once.
void RemoveDeadSavesLeftoversOnce(const std::filesystem::path& folder);

}  // namespace velmarq::store
