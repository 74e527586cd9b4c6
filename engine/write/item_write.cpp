/*
 * Holds the steps the item writers share: creating the item, putting flags, texts and times,
 * saving, and reporting the outcome. CreateItem sets write.target, which the put functions and
 * SaveItem use without testing it, so it must succeed first. Losses gather in write.leftOut, and
 * result() turns them into the status that SendItemDone reports, so the report belongs after the
 * last step.
 */
#include "engine/write/item_write.h"

#include "store/model/prop_tags.h"
#include "store/pst/ansi_text.h"

namespace velmarq::engine {
namespace {

constexpr std::uint32_t kFlagSubmit = 0x4;
constexpr std::uint32_t kFlagUnsent = 0x8;
constexpr std::uint32_t kFlagHasAttach = 0x10;
constexpr std::int32_t kFlagRead = 0x1;
constexpr std::uint16_t kMessageFlagsId = 0x0E07;

}  // namespace

bool IsOutputFailure(const store::StoreError& error) {
    return error.code() == store::StoreErrorCode::OutputFile ||
           error.code() == store::StoreErrorCode::OutputSizeLimit;
}

ItemSaveResult ItemWrite::result() const {
    ItemSaveResult out;
    out.embedded = embedded();
    // An item not written carries only a reason; losses noted along the way are not passed on.
    if (!written()) {
        out.status = ItemSaveStatus::NotWritten;
        out.reason = notWritten.value_or("the store made no item");
        return out;
    }
    out.leftOut = leftOut;
    // A single entry in leftOut is enough to make the item count as written in part.
    out.status = leftOut.empty() ? ItemSaveStatus::Written : ItemSaveStatus::WrittenInPart;
    return out;
}

std::string ClassOf(const pst::DecodedItem& item, std::string_view defaultClass) {
    // A stored but empty class counts as none and gives way to the default.
    if (item.pszMessageClass && !item.pszMessageClass->empty())
        return *item.pszMessageClass;
    return std::string(defaultClass);
}

bool CreateItem(ItemWrite& write, store::IMailFolder& folder, const std::string& messageClass) {
    if (!write.required("add item", [&] { write.target = folder.addItem(messageClass); }))
        return false;
    // The call can succeed and still give no item; the later steps would then use a null target.
    if (!write.target) {
        write.notWritten = "the store made no item";
        return false;
    }
    return write.required("message class", [&] {
        write.target->set(store::ItemProperty::MessageClass, messageClass);
    });
}

std::int32_t MessageFlagsOf(const pst::DecodedItem& item) {
    if (!item.pMessage)
        return kFlagRead;
    // Clears the submit, unsent and has-attachment bits and keeps the others: 0x1B (binary 11011)
    // loses 0x18 and becomes 0x03. The mask is applied unsigned, then cast back for the store's
    // signed long.
    const auto flags = static_cast<std::uint32_t>(item.pMessage->nMessageFlags);
    return static_cast<std::int32_t>(flags & ~(kFlagSubmit | kFlagUnsent | kFlagHasAttach));
}

bool PutMessageFlags(ItemWrite& write) {
    return write.required("message flags", [&] {
        write.target->setField(store::makeTag(kMessageFlagsId, store::PT_LONG),
                               MessageFlagsOf(write.item));
    });
}

void PutText(ItemWrite& write, std::uint16_t id, const std::optional<std::string>& text) {
    // Only an absent text is skipped; one stored as empty is still put, as an empty string.
    if (!text)
        return;
    const store::PropTag tag = store::makeTag(id, store::PT_UNICODE);
    write.guarded(store::tagText(tag), [&] { write.target->setField(tag, *text); });
}

void PutTime(ItemWrite& write, std::uint16_t id, const std::optional<ItemTime>& time) {
    if (!time)
        return;
    const store::PropTag tag = store::makeTag(id, store::PT_SYSTIME);
    write.guarded(store::tagText(tag),
                  [&] { write.target->setField(tag, store::FileTime{time->fileTime}); });
}

bool SaveItem(ItemWrite& write) {
    // The layout keeps 8-bit text only: what it cannot hold becomes "?", never silently.
    if (!write.writing.rules.unicodeStore && store::ansiReplacesText(write.target->message())) {
        // The entry in leftOut makes result() give WrittenInPart even though the save itself
        // succeeds.
        write.textReplaced = true;
        write.leftOut.emplace_back(kTextReplaced);
    }
    if (!write.required("save", [&] { write.target->save(); }))
        return false;
    // Without a parent to be staged under, the saved item is complete.
    if (!write.stagedUnder)
        return true;
    // The parent finds its embedded item by entry id; one without cannot reach its parent and
    // must not stay behind in "Deleted Items".
    store::EntryId id;
    // Staging under the parent's key is what lets AttachStagedItems find this item when the parent
    // is written, so the parent must attach after this returns.
    if (write.required("entry id", [&] { id = write.target->entryId(); })) {
        write.writing.staging.stage(*write.stagedUnder,
                                    {std::move(id), static_cast<std::int32_t>(write.kind)});
        return true;
    }
    // The item is already saved at this point, so it has to be removed explicitly; the result is
    // false whether or not the removal works.
    write.guarded("removal from Deleted Items", [&] { write.target->remove(); });
    return false;
}

void SendItemDone(ItemWrite& write, std::optional<std::string> subject) {
    ItemDoneRecord done;
    done.kind = write.kind;
    done.subject = std::move(subject);
    // Read at the time of the call, so attachments added later would be missing from the report.
    done.attachmentCount = write.attachmentsAdded;
    done.item = write.handle;
    done.save = write.result();
    write.writing.sink.ItemDone(done);
}

// Returns a reference: the fallback is built once and lives as long as the program, while a
// converter from the rules must outlive its use by the caller.
const pst::CodePageConverter& ConverterOf(const WriterRules& rules) {
    static const pst::CodePageConverter kDefault;
    return rules.converter ? *rules.converter : kDefault;
}

}  // namespace velmarq::engine
