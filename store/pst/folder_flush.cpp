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
    std::unique_lock lock(mutex_);
    // std::map keeps its entries in place, so the reference holds while others come and go.
    Folder& entry = folders_[folder.lexically_normal().string()];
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
        const int error = flushOne_(folder);
        lock.lock();
        for (Waiter* waiter : covered) {
            waiter->resolved = true;
            waiter->error = error;
        }
        entry.flushing = false;
        resolved_.notify_all();
    }
    if (--entry.callers == 0)
        folders_.erase(folder.lexically_normal().string());
    return self.error;
}

FolderFlushes& SharedFolderFlushes() {
    static FolderFlushes flushes(fsyncFolder);
    return flushes;
}

}  // namespace velmarq::store
