// Items built in a test saved into a new PST the way the save job writes what its walk placed:
// the same session options, the store's "Deleted Items" for embedded messages, each item through
// the save's own entry (its kind's writer in normal mode, embedded messages through the embedded
// mode), and the file finalized. Then the saved file read back by our reader: scanned, loaded as
// the window loads it and each listed item decoded again with its attachment contents.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/save_job.h"
#include "pst/item/decoded_item.h"
#include "pst/ndb/layout.h"

namespace velmarq::engine::test {

struct ItemToSave {
    const pst::DecodedItem* item = nullptr;
    std::string folder;       // a folder below the top folder, made on first use
    std::string folderClass;  // "IPF.Appointment", ...
};

struct BuiltItemsSaved {
    std::vector<ItemSaveResult> results;  // by item, in the order given
    SaveCounts counts;
    std::vector<SaveItemReport> reports;
    std::size_t stagedLeft = 0;  // embedded copies still staged once every item was written
};

BuiltItemsSaved SaveBuiltItems(const std::filesystem::path& pst, bool unicodeStore,
                               const std::vector<ItemToSave>& items);

// One mail in "Inbox" of a new Unicode PST, with one attachment of this content; fails the test
// unless it was written.
void SaveMailWithAttachment(const std::filesystem::path& pst, const std::string& subject,
                            const std::string& name, const std::vector<std::uint8_t>& content);

struct ItemReadBack {
    std::uint32_t kind = 0;  // as the load listed it
    std::string subject;     // as the load listed it
    pst::DecodedItem item;
};

struct SavedFileReading {
    bool scanned = false;
    std::vector<ItemReadBack> items;  // every listed item that decoded again, in listing order
    std::size_t notDecodedAgain = 0;
};

SavedFileReading ReadSavedFile(const std::filesystem::path& pst, const pst::Layout& layout,
                               bool advance);

}  // namespace velmarq::engine::test
