// One decoded item written by the save walk into a new file of our PST writer, and read back by
// the scan, the tree load and the one-item decode, for the writers' round trips.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "engine/write/save_writing.h"
#include "pst/item/decoded_item.h"
#include "pst/ndb/layout.h"
#include "store/model/mail_session.h"

namespace velmarq::engine::test {

struct ItemFile {
    std::filesystem::path path;
    store::PstFormat format = store::PstFormat::Unicode;
    const char* folder = "Inbox";  // the one folder under the top, and its container class
    const char* containerClass = "IPF.Note";
};

// Writes the item into the folder of a new file and closes it; the item's save result.
ItemSaveResult WriteItemFile(const ItemFile& file, const pst::DecodedItem& item);
// The same for several items, in order; their save results.
std::vector<ItemSaveResult> WriteItemsFile(const ItemFile& file,
                                           std::span<const pst::DecodedItem* const> items);

// A folder under the top of a new file and the items written into it, in order.
struct ItemFolder {
    const char* name;
    const char* containerClass;
    std::vector<const pst::DecodedItem*> items;
};

// Writes each folder with its items into a new file and closes it; false when an item was not
// written whole.
bool WriteItemsFile(const std::filesystem::path& path, store::PstFormat format,
                    const std::vector<ItemFolder>& folders);

// Scans the file by either procedure, loads its tree and decodes the first item listed of the
// kind again, with its attachment contents; nothing (and a test failure) when that fails.
std::optional<pst::DecodedItem> ReadFirstOfKind(const std::filesystem::path& path,
                                                const pst::Layout& layout, bool advance,
                                                std::uint32_t kind);

}  // namespace velmarq::engine::test
