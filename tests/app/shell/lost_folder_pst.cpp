/*
 * Builds two small PST images in memory for tests of items whose parent folder is gone. Both
 * functions work the same way: a helper writes a context into the builder and returns its id, and
 * a node is then added that ties this id to a node id and a parent id. The folder tree exists only
 * through those parent ids, so an item becomes an orphan just by naming a parent that was never
 * added. The finished bytes come from the builder's build() at the end.
 */
#include "tests/app/shell/lost_folder_pst.h"

#include <string>
#include <utility>

#include "tests/support/ltp_fixtures.h"
#include "tests/support/pst_builder.h"

namespace velmarq::testing {
namespace {

std::uint64_t AddFolder(test::PstBuilder& b, const char* name) {
    return test::addFolderContext(b, pst::Layout::unicode(), name);
}

std::uint64_t AddItem(test::PstBuilder& b, const char* messageClass, const char* subject,
                      const char* body) {
    return test::addMessageContext(b, pst::Layout::unicode(), messageClass, subject, body);
}

// The message store's context, which names the store.
std::uint64_t AddStore(test::PstBuilder& b) {
    return test::addPropertyContext(b, pst::Layout::unicode(),
                                    {test::textProperty(0x3001, "Store")});
}

}  // namespace

std::vector<std::uint8_t> LostFolderPst() {
    test::PstBuilder b(pst::Layout::unicode(), pst::NDB_CRYPT_NONE);
    // The context is written while the argument is evaluated, so it is in the builder before the
    // node that refers to it.
    b.addNode({0x21, AddStore(b), 0, 0});
    // The root folder names itself as its parent, which is how a PST marks the top of its tree.
    b.addNode({0x122, AddFolder(b, ""), 0, 0x122});
    b.addNode({0x8022, AddFolder(b, "Top of Personal Folders"), 0, 0x122});
    b.addNode({0x8042, AddFolder(b, "Inbox"), 0, 0x8022});
    b.addNode({0x200024, AddItem(b, "IPM.Note", "Still at home", "b"), 0, 0x8042});
    // The folder kLostFolderNid ("Projects") has no node: its items name a parent that is gone.
    b.addNode({0x200044, AddItem(b, "IPM.Note", "Lost mail one", "b"), 0, kLostFolderNid});
    b.addNode({0x200064, AddItem(b, "IPM.Note", "Lost mail two", "b"), 0, kLostFolderNid});
    b.addNode({0x200084, AddItem(b, "IPM.StickyNote", "Lost note", "Buy milk"), 0, kLostFolderNid});
    return b.build();
}

std::vector<std::uint8_t> NestedFoldersWithOrphansPst() {
    test::PstBuilder b(pst::Layout::unicode(), pst::NDB_CRYPT_NONE);
    b.addNode({0x21, AddStore(b), 0, 0});
    b.addNode({0x122, AddFolder(b, ""), 0, 0x122});
    b.addNode({0x8022, AddFolder(b, "Top of Personal Folders"), 0, 0x122});
    struct Folder {
        std::uint32_t nid;
        std::uint32_t parent;
        const char* name;
    };
    // Parents stand before their subfolders, and the ids skip 0x8062, which is kLostFolderNid.
    // Giving a folder that id would turn the orphans below into ordinary items.
    const Folder folders[] = {{0x8042, 0x8022, "Inbox"},
                              {0x8082, 0x8022, "Projects"},
                              {0x80A2, 0x8082, "Alpha"},
                              {0x80C2, 0x8082, "Beta"},
                              {0x80E2, 0x8022, "Archive"}};
    // The low five bits of a node id hold its type, so steps of 0x20 change the index and keep the
    // message type 4. The five folders' mails take 0x200024 to 0x2000A4, and the orphans go on
    // with 0x2000C4, 0x2000E4 and 0x200104.
    std::uint32_t item = 0x200024;
    for (const Folder& folder : folders) {
        b.addNode({folder.nid, AddFolder(b, folder.name), 0, folder.parent});
        // Held in a named string so that the pointer from c_str() stays valid through the AddItem
        // call.
        const std::string subject = std::string(folder.name) + " mail";
        b.addNode({item, AddItem(b, "IPM.Note", subject.c_str(), "b"), 0, folder.nid});
        item += 0x20;
    }
    const std::pair<const char*, const char*> orphans[] = {{"IPM.Note", "Lost mail"},
                                                           {"IPM.Appointment", "Lost appointment"},
                                                           {"IPM.StickyNote", "Lost note"}};
    for (const auto& [messageClass, subject] : orphans) {
        b.addNode({item, AddItem(b, messageClass, subject, "b"), 0, kLostFolderNid});
        item += 0x20;
    }
    return b.build();
}

}  // namespace velmarq::testing
