// A loaded mailbox in small for the filing tests: the window's folders, among them the
// "Lost&Found" ones, and an index holding the records of those folders and of the items a test
// adds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>

#include "app/filing/item_filer.h"
#include "engine/core/item_handle.h"
#include "pst/index/scan_index.h"
#include "pst/item/decoded_item.h"
#include "pst/ndb/layout.h"

namespace velmarq::app::test {

constexpr std::uint64_t kMailFolder = 0x8062;
constexpr std::uint64_t kContactsFolder = 0x8082;
constexpr std::uint64_t kCalendarFolder = 0x80A2;
constexpr std::uint64_t kTasksFolder = 0x80C2;
constexpr std::uint64_t kNotesFolder = 0x80E2;
constexpr std::uint64_t kOddFolder = 0x8102;      // a folder of type 7, which takes nothing
constexpr std::uint64_t kUnknownFolder = 0x9902;  // a record of the index, no folder of the tree
constexpr std::uint64_t kMissing = 0x1234;        // an orphan's parent with a "Lost&Found_1234"
constexpr std::uint64_t kAdvanceMissing = 0xABC;  // "Advance Scan": its own id as parent
constexpr std::uint64_t kNoMatch = 0x7777;        // an orphan's parent that names nothing
constexpr std::uint64_t kNoParentRecord = 0;      // an item at the top of the node tree

// Rows or entries filed in the folder, whatever its container holds.
inline std::size_t Entries(const itemsintreeview& folder) {
    return std::visit(
        [](const auto& c) -> std::size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, std::monostate>)
                return 0;
            else
                return c.size();
        },
        folder.pItems);
}

// The window's folders and an index holding their records, with items added below them as a case
// needs.
class World {
  public:
    World() {
        AddFolder("Lost&Found", 5, 1, 0);
        AddFolder("Lost&Found_1234", kMissing, 1, 5);
        AddFolder("Lost&Found_abc", kAdvanceMissing, 1, kAdvanceMissing);
        AddFolder("F", kMailFolder, 1, 0x8022);
        AddFolder("Contacts", kContactsFolder, 9, 0x8022);
        AddFolder("Calendar", kCalendarFolder, 8, 0x8022);
        AddFolder("Tasks", kTasksFolder, 12, 0x8022);
        AddFolder("Notes", kNotesFolder, 11, 0x8022);
        AddFolder("Odd", kOddFolder, 1, 0x8022).nItemType = 7;
    }

    itemsintreeview& AddFolder(const std::string& name, std::uint64_t id, int engineType,
                               std::uint64_t parentId) {
        itemsintreeview& folder =
            state.AddFolderNode(++lastTreeItem_, 1, name, engineType, id, parentId);
        filer.NoteFolderAdded(folder);
        return folder;
    }

    // An item below the record of parentRecord (kNoParentRecord: at the top of the node tree)
    // whose node-tree entry names ownParent as its parent.
    engine::ItemHandle Item(std::uint64_t parentRecord, std::uint32_t ownParent) {
        pst::NodeRecord r;
        r.nid = nextItemNid_ += 0x20;
        r.nidParent = ownParent;
        pst::NodeTree& nodes = index.nodes();
        if (parentRecord == kNoParentRecord)
            return engine::MakeItemHandle(index, nodes.appendTopLevel(r));
        auto [it, made] = records_.try_emplace(parentRecord, pst::kNoNode);
        if (made) {
            pst::NodeRecord folder;
            folder.nid = parentRecord;
            it->second = nodes.appendTopLevel(folder);
        }
        return engine::MakeItemHandle(index, nodes.appendChild(it->second, r));
    }
    engine::ItemHandle ItemIn(std::uint64_t folder) {
        return Item(folder, static_cast<std::uint32_t>(folder));
    }
    engine::ItemHandle Orphan(std::uint32_t missingParent) {
        return Item(kNoParentRecord, missingParent);
    }

    itemsintreeview& Named(const std::string& name) {
        for (itemsintreeview& f : state.folders())
            if (f.name == name)
                return f;
        ADD_FAILURE() << "no folder " << name;
        return state.folders().front();
    }

    std::size_t AllFiled() const {
        std::size_t n = 0;
        for (const itemsintreeview& f : state.folders())
            n += Entries(f);
        return n;
    }

    pst::PstScanIndex index{*pst::Layout::forKind(pst::PST_KIND_UNICODE, false)};
    RecoveryState state;
    ItemFiler filer{state};

  private:
    engine::TreeItem lastTreeItem_ = 100;
    std::uint64_t nextItemNid_ = 0x200004;
    std::map<std::uint64_t, pst::NodeIndex> records_;
};

inline engine::ItemRowRecord Mail(engine::ItemHandle item, bool lostAndFound,
                                  std::string subject = "hello") {
    engine::ItemRowRecord row;
    row.nKind = pst::ITEM_KIND_MAIL;
    row.pszFrom = "Ann";
    row.pszTo = "Bob";
    row.pszSubject = std::move(subject);
    row.chImportance = '2';
    row.chReadState = '0';
    row.nAttachments = 3;
    row.ftTime = engine::ItemTimeFromFileTime(0x01D0000000000000ull);
    row.item = item;
    row.lostAndFound = lostAndFound;
    return row;
}

inline const MailChain* ChainOf(const itemsintreeview& folder) {
    return std::get_if<MailChain>(&folder.pItems);
}

}  // namespace velmarq::app::test
