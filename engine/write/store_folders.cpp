/*
 * Turns recovered folder paths into folders of the new store and cuts names to the lengths
 * allowed. OpenStoreFolderByPath cleans the path's names, starts from the deepest folder it
 * already knows and finds or makes the rest one level at a time. Each folder reached is remembered
 * in reached_, which later calls on the same object share.
 */
#include "engine/write/store_folders.h"

#include <algorithm>
#include <array>

namespace velmarq::engine {
namespace {

constexpr std::array<std::string_view, 17> kSystemFolderNames = {
    "Top of Personal Folders",
    "Personal Folders",
    "IPM_VIEWS",
    "IPM_COMMON_VIEWS",
    "Net Folder Inbox",
    "Reminders",
    "Search Root",
    "Root - Mailbox",
    "Root - Public",
    "Common Views",
    "Finder",
    "Shortcuts",
    "Views",
    "NON_IPM_SUBTREE",
    "EFORMS REGISTRY",
    "Organization Forms",
    "IPM_SUBTREE",
};

constexpr std::size_t kMaxStoreNameUnits = 249;
constexpr std::size_t kMaxPathNameBytes = 255;

// The length of the UTF-8 sequence that starts with b; a stray byte counts alone.
std::size_t sequenceLength(unsigned char b) {
    // Only the first byte is looked at: 0xE2 gives 3, while a continuation byte such as 0x82, or
    // 0xF8 and above, gives 1.
    if (b >= 0xF0 && b < 0xF8)
        return 4;
    if (b >= 0xE0)
        return b < 0xF0 ? 3 : 1;
    if (b >= 0xC0)
        return 2;
    return 1;
}

// The longest start of text within both limits that ends between characters.
std::string_view cutBetweenCharacters(std::string_view text, std::size_t maxBytes,
                                      std::size_t maxUnits) {
    std::size_t bytes = 0;
    std::size_t units = 0;
    while (bytes < text.size()) {
        // A sequence broken off by the end of the text counts only the bytes that are there, so
        // the cut never runs past the end.
        const std::size_t n =
            std::min(sequenceLength(static_cast<unsigned char>(text[bytes])), text.size() - bytes);
        // A character of 4 bytes takes a surrogate pair in UTF-16. After 248 ASCII letters it
        // would make 250 units, so a limit of 249 cuts before it.
        const std::size_t u = n == 4 ? 2 : 1;
        if (bytes + n > maxBytes || units + u > maxUnits)
            break;
        bytes += n;
        units += u;
    }
    return text.substr(0, bytes);
}

// Names are cut here, before any lookup, so the remembered paths hold the same names the store is
// asked for.
std::vector<std::string> storeNamesOf(const NameList& path) {
    std::vector<std::string> names;
    for (const NameListNode& node : path.nodes())
        // A folder without a name cannot be made: its items go into the folder above it.
        if (!node.name.empty())
            names.push_back(StoreFolderName(node.name));
    return names;
}

}  // namespace

bool IsSystemFolderName(std::string_view name) {
    return std::find(kSystemFolderNames.begin(), kSystemFolderNames.end(), name) !=
           kSystemFolderNames.end();
}

std::string StoreFolderName(std::string_view name) {
    return std::string(cutBetweenCharacters(name, name.size(), kMaxStoreNameUnits));
}

void PushNameRecord(NameList& list, std::string_view name) {
    // Only the byte limit can bite: a character never has more units than bytes, so name.size() is
    // no limit on units.
    list.PushNameNode(std::string(cutBetweenCharacters(name, kMaxPathNameBytes, name.size())));
}

StoreFolders FindDeletedItemsFolder(store::IMailStore& store) {
    StoreFolders folders;
    folders.top = &store.topFolder();
    folders.root = &store.rootFolder();
    folders.deletedItems = store.wastebasket();
    return folders;
}

void StoreFolderPaths::ResolveStoreFolderPath(const NameList& path, std::string_view folderClass,
                                              bool outside) {
    OpenStoreFolderByPath(path, folderClass, outside);
}

store::IMailFolder* StoreFolderPaths::OpenStoreFolderByPath(const NameList& path,
                                                            std::string_view folderClass,
                                                            bool outside) {
    std::vector<std::string> names = storeNamesOf(path);
    // The flag is part of the key because the same names below the top folder and below the root
    // folder are different folders.
    if (auto it = reached_.find({outside, names}); it != reached_.end())
        return it->second;
    // Start from the deepest folder already reached on the way.
    store::IMailFolder* at = outside ? &root_ : &top_;
    std::size_t known = 0;
    // Tries ever shorter starts of the path. For A, B, C with A and B already reached, known
    // becomes 2 and only C is looked up in the store.
    for (std::size_t n = names.size(); n > 0; --n) {
        std::vector<std::string> head(names.begin(), names.begin() + static_cast<long>(n));
        if (auto it = reached_.find({outside, head}); it != reached_.end()) {
            at = it->second;
            known = n;
            break;
        }
    }
    for (std::size_t i = known; i < names.size(); ++i) {
        store::IMailFolder* child = at->findFolder(names[i]);
        if (!child) {
            // Missing ancestors get the class of the requested path too; a folder that was found
            // keeps its own, and made_ is not called for it.
            child = &at->addFolder(names[i], folderClass);
            if (made_)
                made_(names[i]);
        }
        at = child;
        // Every level is remembered, not just the last, so a sibling path can start from the
        // shared parent.
        reached_.emplace(
            std::pair{outside, std::vector<std::string>(names.begin(),
                                                        names.begin() + static_cast<long>(i) + 1)},
            at);
    }
    // Adds an entry only for an empty path, which leads to the top or root folder; for other paths
    // the loop has already stored it and emplace changes nothing.
    reached_.emplace(std::pair{outside, std::move(names)}, at);
    return at;
}

}  // namespace velmarq::engine
