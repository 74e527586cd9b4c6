#include "store/pst/folder_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velmarq::store {
namespace {

int fsyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

}  // namespace

int FolderFlushes::flush(const std::filesystem::path& folder) {
    Waiter self;
    // Keyed by the path as given: two spellings of one folder only share less, never a flush of
    // another folder.
    const std::string key = folder.string();
    std::unique_lock lock(mutex_);
    // std::map keeps its entries in place, so the reference holds while others come and go.
    Folder& entry = folders_[key];
    ++entry.callers;
    entry.waiting.push_back(&self);
    while (!self.resolved) {
        if (entry.flushing) {
            resolved_.wait(lock);
            continue;
        }
        // Whoever finds no flush under way makes one for everybody waiting so far: their
        // renames all came before it begins.
        entry.flushing = true;
        std::vector<Waiter*> covered;
        covered.swap(entry.waiting);
        lock.unlock();
        int error = EIO;
        try {
            error = flushOne_(folder);
        } catch (...) {
            // Told as a failed flush: the callers it covered must not wait for ever.
        }
        lock.lock();
        for (Waiter* waiter : covered) {
            waiter->resolved = true;
            waiter->error = error;
        }
        entry.flushing = false;
        resolved_.notify_all();
    }
    if (--entry.callers == 0)
        folders_.erase(key);
    return self.error;
}

std::size_t FolderFlushes::waitingFor(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    const auto found = folders_.find(folder.string());
    return found == folders_.end() ? 0 : found->second.waiting.size();
}

FolderFlushes& SharedFolderFlushes() {
    // Never destroyed: a writer thread still finishing a file while the program exits must not
    // find it gone.
    static FolderFlushes* const flushes = new FolderFlushes(fsyncFolder);
    return *flushes;
}

}  // namespace velmarq::store
