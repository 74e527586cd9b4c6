// The walk that looks for mailbox files under a folder, without any window: it hands what it
// finds, as values, to a callback in batches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmarq::app {

// One file found, with the times as seconds since 1970.
struct FoundPstFile {
    std::string path;
    std::uint64_t size = 0;
    // None when the file system keeps no creation time.
    std::optional<std::int64_t> created;
    std::int64_t accessed = 0;
    std::int64_t modified = 0;
};

// True for a name ending in ".pst" in any case of its letters.
bool HasPstExtension(std::string_view name);

// The path of an entry of that folder, with no doubled separator when the folder ends in one
// ("/" and "a.pst" give "/a.pst").
std::string JoinFolderPath(const std::string& folder, std::string_view name);

class PstFileFinder {
  public:
    // Opens a folder for listing and returns its descriptor, or -1 when it cannot be read.
    using OpenFolder = std::function<int(const std::string& path)>;
    using StopRequested = std::function<bool()>;
    using Deliver = std::function<void(std::vector<FoundPstFile>&& batch)>;

    // The usual way of opening a folder.
    static int OpenFolderForReading(const std::string& path);

    // `open`: how folders are opened; empty takes OpenFolderForReading.
    explicit PstFileFinder(OpenFolder open = {}, std::size_t batchSize = 64);

    // Walks `start` and, with `subfolders`, every folder below it, one folder at a time from an
    // explicit list (a deep tree cannot exhaust the stack). Lists regular files whose name ends
    // in ".pst", hidden ones and links to regular files included. Never enters a link to a
    // folder, a kernel pseudo file system or a folder seen already; skips folders it cannot
    // read. `stop` is asked before every entry and every folder. The files of a folder arrive in
    // the order of their names, before those of its subfolders. Returns how many were found.
    std::size_t Find(const std::string& start, bool subfolders, const StopRequested& stop,
                     const Deliver& deliver) const;

  private:
    OpenFolder m_open;
    std::size_t m_batchSize;
};

}  // namespace velmarq::app
