/*
 * Saves items built by a test into a new PST and reads such a file back. The saving half opens a
 * session and store, writes each item into its folder and finalizes the session, which has to come
 * before the file is read. The reading half scans and loads the file, then decodes each listed
 * item a second time from the file itself, so a test can compare it with what it built.
 */
#include "tests/engine/save/built_items_saved.h"

#include <gtest/gtest.h>

#include "engine/core/one_item_decode.h"
#include "engine/write/save_writing.h"
#include "engine/write/store_folders.h"
#include "store/model/embedded_staging.h"
#include "store/pst/pst_session.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/store_items.h"

namespace velmarq::engine::test {

BuiltItemsSaved SaveBuiltItems(const std::filesystem::path& pst, bool unicodeStore,
                               const std::vector<ItemToSave>& items) {
    BuiltItemsSaved out;
    store::PstSessionOptions options;
    options.recentMessagesHeld = 0;
    auto session = store::makePstMailSession(options);
    store::IMailStore& st = session->createPstStore(
        pst, unicodeStore ? store::PstFormat::Unicode : store::PstFormat::Ansi, "Round trip");
    const StoreFolders found = FindDeletedItemsFolder(st);
    StoreFolderPaths paths(*found.top);
    store::EmbeddedStaging staging;
    RecordingSink sink;
    // The counts and reports of out are handed in here, so the writes fill the result directly.
    SaveWriting writing{.session = *session,
                        .store = st,
                        .deletedItems = found.deletedItems,
                        .staging = staging,
                        .sink = sink,
                        .counts = out.counts,
                        .reports = out.reports,
                        .rules = {.unicodeStore = unicodeStore}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        NameList path;
        path.PushNameNode(items[i].folder);
        store::IMailFolder* folder = paths.OpenStoreFolderByPath(path, items[i].folderClass);
        // Gives each item its own identity. The step of 0x20 leaves the low five bits, which hold
        // the node type in a PST, unchanged: the first item gets 0x200004, the third 0x200044.
        const ItemHandle handle{.node = static_cast<pst::NodeIndex>(i + 1),
                                .nid = 0x200004 + 0x20 * i,
                                .generation = 1};
        out.results.push_back(WriteWalkItem(writing, *folder, *items[i].item, handle));
    }
    // Read after the last item and before finalize, so it shows what the writes themselves left
    // staged.
    out.stagedLeft = staging.pendingTotal();
    session->finalize();
    return out;
}

SavedFileReading ReadSavedFile(const std::filesystem::path& pst, const pst::Layout& layout,
                               bool advance) {
    // A failed scan returns with scanned false. If only the source fails to open, scanned is true
    // with no items and notDecodedAgain at 0.
    SavedFileReading out;
    ScannedPst scanned(pst, layout, advance);
    if (scanned.scan() != platform::ScanOutcome::Ok)
        return out;
    out.scanned = true;
    RecordingSink sink;
    JobControl control;
    scanned.load(sink, control);
    OneItemSource source;
    if (!source.open(scanned.path(), scanned.index(),
                     advance ? pst::ScanProcedure::Advance : pst::ScanProcedure::Normal, nullptr))
        return out;
    for (const ItemDoneRecord& listed : sink.items) {
        OneItem decoded = DecodeOneItem(scanned.index(), source.decoder(), listed.item);
        // A listed item that does not decode is counted and skipped, so items.size() plus
        // notDecodedAgain equals the number listed.
        if (!decoded.item) {
            ++out.notDecodedAgain;
            continue;
        }
        out.items.push_back({listed.kind, listed.subject.value_or(""), std::move(*decoded.item)});
    }
    return out;
}

void SaveMailWithAttachment(const std::filesystem::path& pst, const std::string& subject,
                            const std::string& name, const std::vector<std::uint8_t>& content) {
    // ItemToSave holds only a pointer, so the mail has to live until SaveBuiltItems returns.
    const pst::DecodedItem mail = MailItemBuilder()
                                      .subject(subject)
                                      .body("see the attachment")
                                      .attachment(name, content)
                                      .build();
    const BuiltItemsSaved built = SaveBuiltItems(pst, true, {{&mail, "Inbox", ""}});
    ASSERT_EQ(built.results.size(), 1u);
    ASSERT_EQ(built.results[0].status, ItemSaveStatus::Written);
}

}  // namespace velmarq::engine::test
