#include "tests/engine/load/listed_folders.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace velmarq::engine::test {

namespace {

// The file's root folder: the top of the paths, named by none.
constexpr std::uint64_t kRootFolderNid = 0x122;

struct Announced {
    std::string name;
    TreeItem parent = 0;
    bool root = false;
};

// The names from the top down to item; a chain longer than the folders announced is cut.
std::string pathOf(const std::map<TreeItem, Announced>& folders, TreeItem item) {
    std::string path;
    for (std::size_t depth = 0; depth <= folders.size(); ++depth) {
        const auto it = folders.find(item);
        if (it == folders.end() || it->second.root)
            break;
        path = path.empty() ? it->second.name : it->second.name + "/" + path;
        item = it->second.parent;
    }
    return path;
}

// Tree items are handed out in announcement order, from 101 on.
std::map<TreeItem, Announced> announced(const RecordingSink& sink) {
    std::map<TreeItem, Announced> folders;
    TreeItem next = 101;
    for (const FolderAnnouncement& a : sink.folders)
        folders[next++] = {a.folder.szName, a.parentTreeItem, a.folder.nNodeId == kRootFolderNid};
    return folders;
}

}  // namespace

std::vector<std::string> FolderPathsOf(const RecordingSink& sink) {
    const std::map<TreeItem, Announced> folders = announced(sink);
    std::vector<std::string> out;
    for (const auto& [item, folder] : folders)
        if (!folder.root)
            out.push_back(pathOf(folders, item));
    std::sort(out.begin(), out.end());
    return out;
}

velmarq::test::FiledItems FiledBy(const RecordingSink& sink) {
    const std::map<TreeItem, Announced> folders = announced(sink);
    velmarq::test::FiledItems out;
    TreeItem selected = 0;
    std::size_t item = 0;
    for (const std::string& line : sink.trace) {
        if (line.starts_with("select ")) {
            selected = std::stoull(line.substr(7));
        } else if (line.starts_with("item ") && item < sink.items.size()) {
            const ItemDoneRecord& done = sink.items[item++];
            out.insert({pathOf(folders, selected), {done.kind, done.subject.value_or("")}});
        }
    }
    return out;
}

}  // namespace velmarq::engine::test
