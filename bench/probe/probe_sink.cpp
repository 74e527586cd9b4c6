#include "bench/probe/probe_sink.h"

#include "engine/core/lost_and_found.h"

namespace velmarq::bench {

engine::TreeItem ProbeSink::TreeLoadStart() {
    paths_.clear();
    const engine::TreeItem root = next_++;
    paths_[root] = "";
    return root;
}

engine::TreeItem ProbeSink::AddFolderUnicode(const engine::FolderAnnouncement& folder) {
    return addFolder(folder);
}

engine::TreeItem ProbeSink::AddFolderAnsi(const engine::FolderAnnouncement& folder) {
    return addFolder(folder);
}

engine::TreeItem ProbeSink::addFolder(const engine::FolderAnnouncement& folder) {
    const auto parent = paths_.find(folder.parentTreeItem);
    const std::string parentPath = parent == paths_.end() ? "" : parent->second;
    const engine::TreeItem made = next_++;
    ++folders_;
    paths_[made] =
        parentPath.empty() ? folder.folder.szName : parentPath + "/" + folder.folder.szName;
    return made;
}

void ProbeSink::ItemDone(const engine::ItemDoneRecord& item) {
    ++itemsByKind_[item.kind];
    if (!observer_)
        return;
    const auto selected = paths_.find(selected_);
    const std::string path = item.lostAndFound          ? engine::kLostAndFoundName
                             : selected == paths_.end() ? std::string()
                                                        : selected->second;
    observer_(item, path);
}

}  // namespace velmarq::bench
