/*
 * Walks folders depth first from an explicit stack and hands the mailbox files it meets to a
 * callback in batches. Each folder is opened through the injected opener, checked by its
 * descriptor (real folder, expected identity, file system, not yet seen), then listed in sorted
 * order. Entries are examined relative to that open descriptor; matching files join the batch and
 * subfolders wait until their parent is done. A batch never spans two folders, and a folder or
 * entry that cannot be read is skipped without ending the walk.
 */
#include "app/scan/pst_file_finder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace velmarq::app {
namespace {

// File systems the kernel makes up on the fly: walking them lists no mailbox and may never end.
bool IsPseudoFileSystem(const struct statfs& info) {
    static constexpr std::array<unsigned long, 19> kPseudo = {
        PROC_SUPER_MAGIC,
        SYSFS_MAGIC,
        DEVPTS_SUPER_MAGIC,
        CGROUP_SUPER_MAGIC,
        CGROUP2_SUPER_MAGIC,
        DEBUGFS_MAGIC,
        TRACEFS_MAGIC,
        SECURITYFS_MAGIC,
        PSTOREFS_MAGIC,
        BPF_FS_MAGIC,
        0x62656570 /* configfs */,
        0x65735543 /* fusectl */,
        0x19800202 /* mqueue */,
        HUGETLBFS_MAGIC,
        BINFMTFS_MAGIC,
        EFIVARFS_MAGIC,
        SELINUX_MAGIC,
        AUTOFS_SUPER_MAGIC,
        NSFS_MAGIC,
    };
    // The table holds unsigned values while f_type may be signed, so both sides are brought to one
    // type before comparing.
    const auto type = static_cast<unsigned long>(info.f_type);
    return std::find(kPseudo.begin(), kPseudo.end(), type) != kPseudo.end();
}

// Names a folder whatever path led to it; an inode number is unique only within its device, so
// both are needed. The defaulted ordering is what lets std::set hold it.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    friend auto operator<=>(const Identity&, const Identity&) = default;
};

struct PendingFolder {
    std::string path;
    // What the entry was when it was listed; the folder opened must still be it, so that an
    // entry turned into a link meanwhile is not followed.
    std::optional<Identity> expected;
};

// The type is only the hint readdir gives; DT_UNKNOWN means the file system did not tell and the
// entry has to be examined.
struct Entry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};

constexpr unsigned kStatxMask =
    STATX_TYPE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME | STATX_INO;

// Resolves the name against the open folder, not a full path, so renaming a parent meanwhile
// cannot lead elsewhere.
bool StatEntry(int folder, const std::string& name, bool followLink, struct statx& out) {
    const int flags = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
    return statx(folder, name.c_str(), flags, kStatxMask, &out) == 0;
}

FoundPstFile FileOf(std::string path, const struct statx& info) {
    FoundPstFile file;
    file.path = std::move(path);
    file.size = info.stx_size;
    // Asking for the creation time does not guarantee it; the returned mask tells whether the
    // field was filled.
    if (info.stx_mask & STATX_BTIME)
        file.created = info.stx_btime.tv_sec;
    file.accessed = info.stx_atime.tv_sec;
    file.modified = info.stx_mtime.tv_sec;
    return file;
}

// Reads the whole folder before the first entry is handled, which the sort requires. Names compare
// by bytes, so "B.pst" comes before "a.pst". A read error ends the list like the normal end does,
// keeping the names read so far.
std::vector<Entry> ReadEntries(DIR* dir) {
    std::vector<Entry> entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        entries.push_back({std::string(name), entry->d_type});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace

bool HasPstExtension(std::string_view name) {
    constexpr std::string_view kExtension = ".pst";
    if (name.size() < kExtension.size())
        return false;
    // For "Old.PST" the tail is ".PST", which folds to ".pst" and matches. Only the name's side is
    // folded, and only A to Z, so kExtension must stay in lower case.
    const auto tail = name.substr(name.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

std::string JoinFolderPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

int PstFileFinder::OpenFolderForReading(const std::string& path) {
    // O_DIRECTORY makes anything but a folder fail here. A link to a folder is still followed,
    // which lets the start be one; below it the identity check in Find catches a swapped entry.
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

PstFileFinder::PstFileFinder(OpenFolder open, std::size_t batchSize)
    : m_open(open ? std::move(open) : OpenFolder(&PstFileFinder::OpenFolderForReading)),
      m_batchSize(std::max<std::size_t>(batchSize, 1)) {}

std::size_t PstFileFinder::Find(const std::string& start, bool subfolders,
                                const StopRequested& stop, const Deliver& deliver) const {
    std::size_t found = 0;
    std::vector<FoundPstFile> batch;
    // Swapping leaves the batch empty and ready for reuse; the callback never receives an empty
    // batch.
    const auto flush = [&] {
        if (batch.empty())
            return;
        std::vector<FoundPstFile> full;
        full.swap(batch);
        deliver(std::move(full));
    };
    const auto stopping = [&] { return stop && stop(); };

    std::set<Identity> seen;
    std::vector<PendingFolder> pending{{start, std::nullopt}};
    bool first = true;
    while (!pending.empty() && !stopping()) {
        PendingFolder folder = std::move(pending.back());
        pending.pop_back();
        const bool isStart = std::exchange(first, false);

        const int descriptor = m_open(folder.path);
        if (descriptor < 0)
            continue;
        // Both checks ask the descriptor, so they describe the folder really opened even if its
        // path changes meanwhile.
        struct stat opened {};
        struct statfs system {};
        if (fstat(descriptor, &opened) != 0 || !S_ISDIR(opened.st_mode) ||
            fstatfs(descriptor, &system) != 0) {
            ::close(descriptor);
            continue;
        }
        const Identity identity{opened.st_dev, opened.st_ino};
        // A subfolder listed as inode 12 that now opens as inode 40 is skipped; the start has no
        // expected identity and always passes.
        const bool moved = folder.expected && *folder.expected != identity;
        // The start folder is where the user asked to look; below it the walk stays out of the
        // kernel's own file systems.
        if (moved || (!isStart && IsPseudoFileSystem(system)) || !seen.insert(identity).second) {
            ::close(descriptor);
            continue;
        }
        // On success the stream owns the descriptor and closedir closes it; only on failure must
        // it be closed by hand.
        DIR* dir = fdopendir(descriptor);
        if (!dir) {
            ::close(descriptor);
            continue;
        }
        const int dirDescriptor = dirfd(dir);
        std::vector<PendingFolder> below;
        for (const Entry& entry : ReadEntries(dir)) {
            // Leaves only the entry loop, so the folder is still closed and the files found so far
            // are still delivered.
            if (stopping())
                break;
            const bool named = HasPstExtension(entry.name);
            // The hint spares a statx call for entries such as "notes.txt" already known to be
            // regular files.
            const bool mayBeFolder =
                subfolders && (entry.type == DT_DIR || entry.type == DT_UNKNOWN);
            if (!named && !mayBeFolder)
                continue;
            struct statx info {};
            if (!StatEntry(dirDescriptor, entry.name, false, info))
                continue;
            const auto type = info.stx_mode & S_IFMT;
            if (type == S_IFDIR) {
                if (subfolders)
                    below.push_back({JoinFolderPath(folder.path, entry.name),
                                     Identity{makedev(info.stx_dev_major, info.stx_dev_minor),
                                              static_cast<ino_t>(info.stx_ino)}});
                // A folder named "old.pst" is walked when subfolders are wanted, but never listed
                // as a file.
                continue;
            }
            if (!named)
                continue;
            // A link counts when it leads to a regular file; the row shows that file's size and
            // times under the link's own path.
            if (type == S_IFLNK && !StatEntry(dirDescriptor, entry.name, true, info))
                continue;
            // For a link, info now describes the target, so links to folders or devices drop out
            // here.
            if ((info.stx_mode & S_IFMT) != S_IFREG)
                continue;
            batch.push_back(FileOf(JoinFolderPath(folder.path, entry.name), info));
            ++found;
            // With a batch size of 64, a folder of 130 files arrives as 64, 64 and 2.
            if (batch.size() >= m_batchSize)
                flush();
        }
        closedir(dir);
        flush();
        // Last pushed is walked first: the subfolders go in the order of their names.
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            pending.push_back(std::move(*it));
    }
    flush();
    return found;
}

}  // namespace velmarq::app
