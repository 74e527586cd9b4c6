// engine/write/ holds the item writing protocol and each kind's writer: attachments, recipients,
// bodies, stored values, private blocks, and the folders of the new store.
//
// One item on its way into the new store, and the steps every writer shares: creation by message
// class, guarded puts, message flags, the save, and the hand-over of an embedded item. A writer
// calls these in its own order and adds its property map between them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/item_time.h"
#include "engine/write/save_writing.h"
#include "store/model/store_error.h"

namespace velmarq::engine {

// A failure of the output file itself: never a guarded step's, it ends the job.
bool IsOutputFailure(const store::StoreError& error);

struct ItemWrite {
    SaveWriting& writing;
    const pst::DecodedItem& item;
    ItemHandle handle;       // the source item (the outermost parent's, for an embedded one)
    std::uint32_t kind = 0;  // the kind it is written as
    // Embedded mode: the key of the parent this item is staged under once saved.
    std::optional<store::EmbeddedStaging::ParentKey> stagedUnder;
    // Embedded items of this item wait under this key until its writer attaches them.
    store::EmbeddedStaging::ParentKey ownKey = 0;

    std::unique_ptr<store::IMailItem> target{};
    std::optional<std::string> notWritten{};  // why the item is not in the store
    std::vector<std::string> leftOut{};       // what a written item lacks
    std::uint32_t attachmentsAdded = 0;       // embedded items included
    bool textReplaced = false;                // the ANSI layout replaced some of its text

    bool embedded() const { return stagedUnder.has_value(); }
    bool written() const { return target && !notWritten; }
    ItemSaveResult result() const;

    // Runs one step. A StoreError skips that step only and names it among what was left out; a
    // failure of the output file is thrown on.
    template <class Step>
    bool guarded(std::string_view what, Step&& step) {
        return attempt(what, step, [&](std::string failure) { leftOut.push_back(failure); });
    }
    // Runs a step whose failure means the item cannot be written; false then.
    template <class Step>
    bool required(std::string_view what, Step&& step) {
        return attempt(what, step, [&](std::string failure) { notWritten = failure; });
    }

  private:
    template <class Step, class OnFailure>
    static bool attempt(std::string_view what, Step& step, OnFailure&& onFailure) {
        try {
            step();
            return true;
        } catch (const store::StoreError& error) {
            if (IsOutputFailure(error))
                throw;
            onFailure(std::string(what) + ": " + error.what());
            return false;
        }
    }
};

// The class an item is created with: the writer's default, else the decoded class when that is
// not empty.
std::string ClassOf(const pst::DecodedItem& item, std::string_view defaultClass);
// Adds the item of that class to the folder and puts the class. False when there is no item.
bool CreateItem(ItemWrite& write, store::IMailFolder& folder, const std::string& messageClass);
// The stored flags without submit, unsent and has-attachments (the store sets that one from what
// it writes); read (1) for an item without a message record.
std::int32_t MessageFlagsOf(const pst::DecodedItem& item);
// Puts the flags; false when that failed (the item cannot be written).
bool PutMessageFlags(ItemWrite& write);
// Puts a text under a fixed tag, as one guarded step.
void PutText(ItemWrite& write, std::uint16_t id, const std::optional<std::string>& text);
// Puts a stored time unchanged, as one guarded step; nothing when there is none.
void PutTime(ItemWrite& write, std::uint16_t id, const std::optional<ItemTime>& time);
// What a written item lacks when the new store's code page replaced some of its text.
inline constexpr std::string_view kTextReplaced = "text outside the file's code page replaced";

// Saves the item and, in embedded mode, stages it under its parent. False when it was not saved.
// Into an ANSI store, text the store's code page lacks is named among what the item lacks.
bool SaveItem(ItemWrite& write);

// A stored integer that keeps whether it was stored: a plain field counts as stored when it is 1
// or more.
inline std::optional<std::int32_t> StoredInt(std::int32_t value) {
    return value >= 1 ? std::optional<std::int32_t>(value) : std::nullopt;
}
inline std::optional<std::int32_t> StoredInt(const std::optional<std::int32_t>& value) {
    return value;
}

// ItemDone for a written item: its kind, subject, the attachments added and the save result.
void SendItemDone(ItemWrite& write, std::optional<std::string> subject);

const pst::CodePageConverter& ConverterOf(const WriterRules& rules);

}  // namespace velmarq::engine
