// Flushes of a folder shared by the files renamed into it: a save of many small files renames
// them side by side, and each must see its name on storage before it is reported saved. A flush
// begun after a file's rename covers it, so callers that come while one is under way wait for
// the next and share it: one flush for all of them, where each used to make its own.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velmarq::store {

class FolderFlushes {
  public:
    // Flushes one folder; gives 0 or the errno of the failure.
    using FlushOne = std::function<int(const std::filesystem::path& folder)>;

    explicit FolderFlushes(FlushOne flushOne) : flushOne_(std::move(flushOne)) {}
    FolderFlushes(const FolderFlushes&) = delete;
    FolderFlushes& operator=(const FolderFlushes&) = delete;

    // Returns once a flush of folder begun after this call has ended: 0, or the errno of that
    // flush's failure (every caller it covered gets it).
    int flush(const std::filesystem::path& folder);
    // Callers waiting for the next flush of folder, one under way not counting them.
    std::size_t waitingFor(const std::filesystem::path& folder);

  private:
    struct Waiter {
        bool resolved = false;
        int error = 0;
    };
    struct Folder {
        bool flushing = false;
        std::vector<Waiter*> waiting;  // came after the flush under way began
        int callers = 0;               // the entry goes with its last caller
    };

    FlushOne flushOne_;
    std::mutex mutex_;
    std::condition_variable resolved_;
    std::map<std::string, Folder> folders_;
};

// The process's own, over fsync of the folder.
FolderFlushes& SharedFolderFlushes();

}  // namespace velmarq::store
