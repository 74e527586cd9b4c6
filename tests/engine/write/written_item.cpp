/*
 * Writes decoded items into real PST files through the save walk's writer, and reads an item back
 * from such a file. The three writing functions differ in how many folders and items they take and
 * in what they report, and share one helper that opens, fills and finalizes the file. Reading goes
 * the long way round: scan the file, load its listing, pick the first item of the wanted kind and
 * decode that one again from a separately opened source.
 */
#include "tests/engine/write/written_item.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/one_item_decode.h"
#include "store/model/embedded_staging.h"
#include "store/pst/pst_session.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/store_items.h"

namespace velmarq::engine::test {

namespace {

// Opens a new file, lets `write` put items through the save walk's writers, and closes it.
template <class Write>
void WithNewFile(const std::filesystem::path& path, store::PstFormat format, const Write& write) {
    // The session is declared first and so outlives the staging, counts and reports declared after
    // it. Those last only for this call, so results must leave through what the callback captures.
    auto session = store::makePstMailSession();
    store::IMailStore& st = session->createPstStore(path, format, "Written");
    store::EmbeddedStaging staging;
    RecordingSink sink;
    SaveCounts counts;
    std::vector<SaveItemReport> reports;
    SaveWriting writing{.session = *session,
                        .store = st,
                        .deletedItems = st.topFolder().findFolder("Deleted Items"),
                        .staging = staging,
                        .sink = sink,
                        .counts = counts,
                        .reports = reports,
                        .rules = {.unicodeStore = format == store::PstFormat::Unicode}};
    write(writing, st.topFolder());
    // Reached only when the callback returns normally; an exception from it skips this call.
    session->finalize();
}

}  // namespace

ItemSaveResult WriteItemFile(const ItemFile& file, const pst::DecodedItem& item) {
    // Filled in by the callback, which runs before WithNewFile returns.
    ItemSaveResult result;
    WithNewFile(file.path, file.format, [&](SaveWriting& writing, store::IMailFolder& top) {
        store::IMailFolder& folder = top.addFolder(file.folder, file.containerClass);
        result = WriteWalkItem(writing, folder, item, ItemHandle{});
    });
    return result;
}

// Gives one result per item in the order of the input. An item that is not written doesn't stop
// the ones after it.
std::vector<ItemSaveResult> WriteItemsFile(const ItemFile& file,
                                           std::span<const pst::DecodedItem* const> items) {
    std::vector<ItemSaveResult> results;
    WithNewFile(file.path, file.format, [&](SaveWriting& writing, store::IMailFolder& top) {
        store::IMailFolder& folder = top.addFolder(file.folder, file.containerClass);
        for (const pst::DecodedItem* item : items)
            results.push_back(WriteWalkItem(writing, folder, *item, ItemHandle{}));
    });
    return results;
}

bool WriteItemsFile(const std::filesystem::path& path, store::PstFormat format,
                    const std::vector<ItemFolder>& folders) {
    bool whole = true;
    WithNewFile(path, format, [&](SaveWriting& writing, store::IMailFolder& top) {
        for (const ItemFolder& wanted : folders) {
            store::IMailFolder& folder = top.addFolder(wanted.name, wanted.containerClass);
            for (const pst::DecodedItem* item : wanted.items)
                whole = WriteWalkItem(writing, folder, *item, ItemHandle{}).status ==
                            ItemSaveStatus::Written &&
                        whole;
        }
    });
    return whole;
}

std::optional<pst::DecodedItem> ReadFirstOfKind(const std::filesystem::path& path,
                                                const pst::Layout& layout, bool advance,
                                                std::uint32_t kind) {
    ScannedPst scanned(path, layout, advance);
    // ASSERT macros return without a value and can't be used in this function, so a failed scan is
    // recorded and the reading goes on.
    EXPECT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
    RecordingSink sink;
    JobControl control;
    scanned.load(sink, control);
    // The first match in the order of listing wins, so a file with several items of the kind gives
    // only the earliest listed.
    const auto listed = std::find_if(sink.items.begin(), sink.items.end(),
                                     [&](const auto& done) { return done.kind == kind; });
    if (listed == sink.items.end()) {
        ADD_FAILURE() << "no item of kind " << kind << " listed";
        return std::nullopt;
    }
    OneItemSource source;
    // The scan procedure has to match the `advance` choice made for the scan above.
    if (!source.open(scanned.path(), scanned.index(),
                     advance ? pst::ScanProcedure::Advance : pst::ScanProcedure::Normal, nullptr)) {
        ADD_FAILURE() << "cannot open " << path;
        return std::nullopt;
    }
    OneItem decoded = DecodeOneItem(scanned.index(), source.decoder(), listed->item);
    if (!decoded.item)
        ADD_FAILURE() << "the listed item does not decode again";
    // The explicit move is needed because a member of a local is not moved automatically on
    // return, and the item holds unique pointers, so it can't be copied. After a failed decode
    // this returns an empty optional.
    return std::move(decoded.item);
}

}  // namespace velmarq::engine::test
