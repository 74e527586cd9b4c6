// An OLE object attachment (its storage a compound file) and its stored values through every save
// that keeps attachments: written into a PST by our writers, decoded again by our reader through
// both scans, saved again by the save job and read by pffexport; saved as MSG (the storage as the
// attachment's object storage, read by olefile) and as EML (an application/octet-stream part,
// read by Python's email package). A content that could not be read is never written at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "pst/item/item_kind.h"
#include "store/model/prop_tags.h"
#include "store/msg/msg_writer.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/files_run.h"
#include "tests/engine/save/saved_file_readers.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/reader_details.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kObjectName = "Chart in the body";
constexpr const char* kObjectStorage = "__attach_version1.0_#00000000/__substg1.0_3701000D/";

// A compound file of a few storages and streams, one stream larger than a block of a PST.
std::vector<std::uint8_t> compoundStorage(const fs::path& work) {
    store::MapiMessage message;
    message.props.set(store::PR_SUBJECT, std::string("the object's own stream"));
    store::Attachment inside;
    inside.props.set(store::PR_ATTACH_METHOD, store::ATTACH_BY_VALUE);
    inside.props.set(store::PR_ATTACH_LONG_FILENAME, std::string("data.bin"));
    inside.data = store::Bytes(velmarq::test::noise(20000, 3));
    message.attachments.push_back(std::move(inside));
    const fs::path file = work / "object.cfb";
    store::saveMsgFile(message, file);
    return velmarq::test::readFile(file);
}

pst::AttachmentRecord oleRecord(std::vector<std::uint8_t> storage) {
    pst::AttachmentRecord a = AttachmentWith(std::nullopt, std::nullopt, std::move(storage));
    a.pszDisplayName = kObjectName;
    a.bObject = true;
    return a;
}

pst::AttachmentRecord unreadableRecord() {
    pst::AttachmentRecord a = oleRecord({});
    a.pbData.reset();
    a.bDataUnreadable = true;
    return a;
}

pst::DecodedItem mailWith(pst::AttachmentRecord attachment, const std::string& subject) {
    pst::AttachmentRecord kept = AttachmentWith("kept.pdf", std::nullopt, {1, 2, 3});
    kept.pszMimeTag = "application/x-stored-type";
    return MailItemBuilder()
        .subject(subject)
        .attachmentRecord(std::move(attachment))
        .attachmentRecord(std::move(kept))
        .build();
}

const pst::AttachmentRecord* objectOf(const pst::DecodedItem& item) {
    for (const auto& a : item.pAttachments)
        if (a.bObject)
            return &a;
    return nullptr;
}

// The digests pffexport gives the attachment files of the item of that subject.
std::multiset<std::string> exportedDigests(const fs::path& pst, const fs::path& work,
                                           const std::string& subject) {
    const auto items = velmarq::test::PffexportItems(pst, work);
    EXPECT_TRUE(items.succeeded) << "pffexport fails on " << pst;
    for (const auto& item : items.items)
        if (item.subject == subject)
            return item.attachmentDigests;
    ADD_FAILURE() << "pffexport lists no \"" << subject << "\" in " << pst;
    return {};
}

TEST(OleAttachmentSaved, IntoAPstAndBackThroughEveryReader) {
    velmarq::test::TempDir dir;
    const std::vector<std::uint8_t> storage = compoundStorage(dir.path());
    const std::string digest = velmarq::test::Sha256Hex(storage);
    const std::string keptDigest = velmarq::test::Sha256Hex(std::vector<std::uint8_t>{1, 2, 3});
    const std::multiset<std::string> expected = {digest, keptDigest};
    const pst::DecodedItem whole = mailWith(oleRecord(storage), "whole");
    const pst::DecodedItem lost = mailWith(unreadableRecord(), "lost");
    const fs::path pst = dir.path() / "built.pst";
    const BuiltItemsSaved saved =
        SaveBuiltItems(pst, true, {{&whole, "Inbox", ""}, {&lost, "Inbox", ""}});
    ASSERT_EQ(saved.results.size(), 2u);
    EXPECT_EQ(saved.results[0].status, ItemSaveStatus::Written) << saved.results[0].reason;
    EXPECT_EQ(saved.results[1].status, ItemSaveStatus::WrittenInPart);

    // Our reader finds the object as an object, every byte of it, with its stored values.
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "Advance Scan" : "normal scan");
        const SavedFileReading reading = ReadSavedFile(pst, pst::Layout::unicode(), advance);
        ASSERT_TRUE(reading.scanned);
        const auto back = std::find_if(reading.items.begin(), reading.items.end(),
                                       [](const ItemReadBack& i) { return i.subject == "whole"; });
        ASSERT_NE(back, reading.items.end());
        const pst::AttachmentRecord* object = objectOf(back->item);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->pbData);
        EXPECT_EQ(velmarq::test::Sha256Hex(object->pbData->bytes()), digest);
        EXPECT_EQ(object->pszDisplayName, kObjectName);
        EXPECT_EQ(object->pszMimeTag, "application/octet-stream");
        ASSERT_EQ(back->item.pAttachments.size(), 2u);
        EXPECT_EQ(back->item.pAttachments[1].pszMimeTag, "application/x-stored-type");
    }
    EXPECT_EQ(exportedDigests(pst, dir.path() / "built", "whole"), expected);
    // The lost object is not in the file, not even as the reference's eight bytes.
    EXPECT_EQ(exportedDigests(pst, dir.path() / "built-lost", "lost"),
              std::multiset<std::string>{keptDigest});

    // The save job saves the decoded object again, from either scan of the file.
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "saved again from the Advance Scan" : "saved again");
        ScannedPst source(pst, pst::Layout::unicode(), advance);
        ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
        const SaveJobResult result =
            source.saveWhole(dir.path() / (advance ? "again-advance.pst" : "again.pst"));
        ASSERT_EQ(result.outcome, SaveOutcome::Completed) << result.reason;
        EXPECT_EQ(exportedDigests(result.pstPath, dir.path() / (advance ? "ra" : "rn"), "whole"),
                  expected);
    }
}

// The two mails in an Inbox of a hand-built tree, saved as files of the format.
struct FilesSaved {
    FilesRun run;
    fs::path whole, lost;
};

void saveAsFiles(FilesSaved& out, SaveFormat format, const std::vector<std::uint8_t>& storage) {
    const Tree tree = {
        {{-1, 0x122, 0x122, 1},
         {0, 0x8022, 0x122, 2},
         {1, 0x8042, 0x8022, 3},
         {2, 0x200024, 0x8042, 4},
         {2, 0x200044, 0x8042, 5}},
        {{1, [] { return Folder(""); }},
         {2, [] { return Folder("Top of Personal Folders"); }},
         {3, [] { return Folder("Inbox"); }},
         {4, [storage] { return mailWith(oleRecord(storage), "whole"); }},
         {5, [] { return mailWith(unreadableRecord(), "lost"); }}},
    };
    out.run.job.format = format;
    out.run.run(tree);
    const fs::path inbox = out.run.dated() / "Top of Personal Folders" / "Inbox";
    const std::string extension = format == SAVE_ALL_MSG ? ".msg" : ".eml";
    out.whole = inbox / ("whole" + extension);
    out.lost = inbox / ("lost" + extension);
    ASSERT_TRUE(fs::is_regular_file(out.whole)) << out.whole;
    ASSERT_TRUE(fs::is_regular_file(out.lost)) << out.lost;
    // The mail without its object's bytes is saved, and said to be saved in part.
    EXPECT_EQ(out.run.result.counts.writtenInPart, 1u);
}

// The streams of a listing below a storage path, by their paths inside it.
std::map<std::string, std::string> streamsBelow(const MsgListing& listing, const std::string& at) {
    std::map<std::string, std::string> out;
    for (const auto& [path, digest] : listing.streams)
        if (path.starts_with(at))
            out[path.substr(at.size())] = digest;
    return out;
}

TEST(OleAttachmentSaved, AsMsgTheStorageIsTheAttachmentsObjectStorage) {
    velmarq::test::TempDir work;
    const std::vector<std::uint8_t> storage = compoundStorage(work.path());
    FilesSaved saved;
    saveAsFiles(saved, SAVE_ALL_MSG, storage);
    const fs::path object = work.path() / "object.cfb";
    const std::vector<MsgListing> listings =
        ListMsgFiles({object, saved.whole, saved.lost}, work.path() / "olefile");
    ASSERT_EQ(listings.size(), 3u);
    for (const MsgListing& listing : listings)
        ASSERT_EQ(listing.error, "") << listing.error;
    // Every stream of the object, byte for byte, in the attachment's object storage.
    const std::map<std::string, std::string> own = streamsBelow(listings[0], "");
    EXPECT_EQ(streamsBelow(listings[1], kObjectStorage), own);
    EXPECT_FALSE(own.empty());
    const std::string attachment = "__attach_version1.0_#00000000/";
    EXPECT_TRUE(listings[1].texts.count(attachment + "__substg1.0_3001001F"));
    EXPECT_EQ(listings[1].texts.at(attachment + "__substg1.0_3001001F"), kObjectName);
    EXPECT_EQ(listings[1].texts.at("__attach_version1.0_#00000001/__substg1.0_370E001F"),
              "application/x-stored-type");
    // The lost object is not there at all: its mail holds the other attachment only.
    for (const auto& [path, digest] : listings[2].streams)
        EXPECT_FALSE(path.starts_with("__attach_version1.0_#00000001")) << path;
    EXPECT_TRUE(streamsBelow(listings[2], kObjectStorage).empty());
}

TEST(OleAttachmentSaved, AsEmlTheStorageIsAnOctetStreamPart) {
    velmarq::test::TempDir work;
    const std::vector<std::uint8_t> storage = compoundStorage(work.path());
    FilesSaved saved;
    saveAsFiles(saved, SAVE_ALL_EML, storage);
    const std::vector<EmlFacts> facts = ReadEmlFiles({saved.whole, saved.lost}, work.path());
    ASSERT_EQ(facts.size(), 2u);
    ASSERT_EQ(facts[0].error, "");
    EXPECT_EQ(facts[0].values("m.2", "type"), std::vector<std::string>{"application/octet-stream"});
    EXPECT_EQ(facts[0].values("m.2", "sha256"),
              std::vector<std::string>{velmarq::test::Sha256Hex(storage)});
    EXPECT_EQ(facts[0].values("m.2", "filename"), std::vector<std::string>{kObjectName});
    EXPECT_EQ(facts[0].values("m.3", "type"),
              std::vector<std::string>{"application/x-stored-type"});
    // The lost object's mail: its text and the other attachment, nothing in the object's place.
    ASSERT_EQ(facts[1].error, "");
    EXPECT_EQ(facts[1].values("m.2", "type"),
              std::vector<std::string>{"application/x-stored-type"});
    EXPECT_TRUE(facts[1].values("m.3", "type").empty());
}

}  // namespace
}  // namespace velmarq::engine::test
