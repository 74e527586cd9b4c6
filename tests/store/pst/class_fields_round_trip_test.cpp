// Class fields put by kind and the contact picture from bytes, written into a real PST and read
// back by our decoder through both scans, in both layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/source_file.h"
#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"
#include "pst/item/item_kind.h"
#include "pst/item/node_decoder.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ltp/node_data.h"
#include "pst/ndb/node_id.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "store/model/file_time.h"
#include "store/pst/pst_session.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store::test {
namespace {

namespace fs = std::filesystem;
using velmarq::test::TempDir;

// Writes a small store with a task, a contact with a picture and a sticky note, then decodes the
// finished file and compares the values. The writer sets class fields by item kind and tag; the
// reader builds an index by normal scan or tree walk, prepares the name map, decodes each message
// node and files it by subject. Subjects therefore have to stay distinct, and the test looks items
// up by the same strings the writer used. Each layout is written once and read twice.
const FileTime kDue = FileTime::fromUtc(1969, 7, 20, 20, 17);

// Begins with the two bytes that open a JPEG; after them neighbouring bytes differ by 31 modulo
// 256 (67, 98, 129 and on), so lost or swapped bytes show up in the comparison.
Bytes pictureBytes() {
    Bytes out(2048);
    out[0] = 0xFF;
    out[1] = 0xD8;
    for (std::size_t i = 2; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(i * 31 + 5);
    return out;
}

// Each item lives in its own block, so its handle is gone before the session is finalized.
void writeStore(const fs::path& path, PstFormat format) {
    auto session = makePstMailSession();
    IMailStore& store = session->createPstStore(path, format, "Kinds");
    IMailFolder& top = store.topFolder();
    {
        // A class the store's own rule does not take for a task: the kind call still does.
        auto task = top.addFolder("Tasks", "IPF.Task").addItem("IPM.TaskX");
        task->set(ItemProperty::Subject, "Renamed class");
        // The four calls cover a time, a number, a text and a flag; the test expects them back as
        // due date, status 2, owner "Ann" and complete 1.
        task->setClassField(ItemClassKind::Task, 0x60040011, kDue);
        task->setClassField(ItemClassKind::Task, 0x60040022, 2);
        task->setClassField(ItemClassKind::Task, 0x60040016, "Ann");
        task->setClassField(ItemClassKind::Task, 0x60040004, true);
        task->save();
    }
    {
        auto contact = top.addFolder("Contacts", "IPF.Contact").addItem("IPM.Contact");
        contact->set(ItemProperty::Subject, "Pictured");
        contact->setContactPicture(pictureBytes(), "contactpicture.JPG");
        contact->save();
    }
    {
        auto note = top.addFolder("Notes", "IPF.StickyNote").addItem("IPM.StickyNote");
        note->set(ItemProperty::Subject, "Blue");
        note->setClassField(ItemClassKind::StickyNote, 0x60040008, 0);  // blue, a value
        note->setClassField(ItemClassKind::StickyNote, 0x60040002, 166);
        note->save();
    }
    // Comes after every save, because the reader opens the finished file by its path.
    session->finalize();
}

struct ReadBack {
    std::map<std::string, pst::DecodedItem> items;  // by subject
    std::vector<bool> photoFlags;                   // 0x7FFF of each attachment of the contact
};

// Any missing link on the way to the text gives an empty subject, so such an item is filed under
// "" instead of stopping the reading.
std::string subjectOf(const pst::DecodedItem& item) {
    const auto* m = item.pMessage.get();
    return m && m->pSubject && m->pSubject->pszText ? *m->pSubject->pszText : std::string();
}

// Layout and scan must be the same for the index, the name map and the decode profile, so all of
// them are taken from these two parameters.
ReadBack readBack(const fs::path& path, const pst::Layout& layout, bool advance) {
    std::unique_ptr<pst::PstIndex> index;
    platform::StopToken stop;
    if (advance) {
        // Each builder fills its own concrete index type; only then is it moved to the base
        // pointer that the rest of the function shares.
        auto tree = std::make_unique<pst::PstTreeIndex>(layout);
        pst::BuildTreeIndex(path.string(), *tree, stop, nullptr);
        index = std::move(tree);
    } else {
        auto scan = std::make_unique<pst::PstScanIndex>(layout);
        pst::BuildScanIndex(path.string(), *scan, stop, nullptr);
        index = std::move(scan);
    }
    platform::SourceFile file;
    EXPECT_TRUE(file.open(path.string()));
    pst::BlockReader reader(file, *index);
    const auto procedure = advance ? pst::ScanProcedure::Advance : pst::ScanProcedure::Normal;
    // Named properties are stored under ids that belong to the one file, so the map is prepared
    // before any item is decoded.
    pst::PrepareNameToIdMap(reader, *index, procedure);
    pst::ItemDecodeSettings settings;
    settings.profile = pst::DecodeProfile::of(layout, procedure);
    ReadBack out;
    const pst::NodeTree& tree = index->nodes();
    for (auto i = tree.first(); i != pst::kNoNode; i = tree.nextInPreorder(i)) {
        const pst::NodeRecord& n = tree[i];
        if (pst::nidType(n.nid) != pst::NidType::NormalMessage)
            continue;
        auto item = pst::DecodeTreeNode(reader, n, settings);
        // A node that does not decode is passed over here; the test notices it later as a missing
        // subject.
        if (!item)
            continue;
        const std::string subject = subjectOf(*item);
        if (subject == "Pictured" && n.subnodeBlock != pst::kNoBlock) {
            // The photo flag is no decoded field: read it from the attachment objects.
            const auto subs = pst::ReadSubnodeList(reader, n.subnodeBlock);
            for (std::uint32_t e = 0; subs && e < subs->size(); ++e) {
                // Top-level entries only: an attachment inside an embedded message would otherwise
                // count as the contact's own.
                if ((*subs)[e].parent != pst::SubnodeList::kTopLevel ||
                    pst::nidType((*subs)[e].nid) != pst::NidType::Attachment)
                    continue;
                const auto a = pst::ReadNodeData(reader, (*subs)[e].dataBlock, *subs, {}, e);
                const pst::PropertyCell* flag =
                    a && !a->rows.empty() ? a->rows[0].find(0x7FFF) : nullptr;
                // One entry per attachment: an absent, empty or zero flag is recorded as false, so
                // the vector's length still tells how many attachments were seen.
                out.photoFlags.push_back(flag && !flag->value.empty() && flag->value[0] != 0);
            }
        }
        // The subject was copied out beforehand, so moving the item is fine; emplace keeps the
        // first item if a subject occurs twice.
        out.items.emplace(subject, std::move(*item));
    }
    return out;
}

// A value that is not exactly 8 bytes gives no time, so the copy cannot read past its end and the
// comparison with the due date fails.
std::optional<std::uint64_t> fileTimeOf(const std::optional<pst::RawValue>& raw) {
    if (!raw || raw->size() != 8)
        return std::nullopt;
    std::uint64_t ticks = 0;
    std::memcpy(&ticks, raw->data(), 8);  // little-endian hosts only, as the writer
    return ticks;
}

TEST(ClassFieldsRoundTrip, KindFieldsAndThePictureComeBack) {
    for (const PstFormat format : {PstFormat::Unicode, PstFormat::Ansi}) {
        const bool ansi = format == PstFormat::Ansi;
        // A new directory for each format, since both use the same file name.
        TempDir dir;
        const fs::path path = dir.path() / "kinds.pst";
        writeStore(path, format);
        for (const bool advance : {false, true}) {
            SCOPED_TRACE(std::string(ansi ? "ANSI" : "Unicode") +
                         (advance ? ", tree walk" : ", normal scan"));
            const ReadBack back =
                readBack(path, ansi ? pst::Layout::ansi() : pst::Layout::unicode(), advance);

            // Stops the test with a clear failure where at() would throw for a missing subject.
            ASSERT_TRUE(back.items.count("Renamed class"));
            const pst::DecodedItem& task = back.items.at("Renamed class");
            // The kind has to come back as a task even though the item was created as "IPM.TaskX".
            EXPECT_EQ(task.nItemKind, pst::ITEM_KIND_TASK);
            ASSERT_TRUE(task.pTask);
            EXPECT_EQ(fileTimeOf(task.pTask->pftTaskDueDate), kDue.ticks);
            EXPECT_EQ(task.pTask->nTaskStatus, 2);
            EXPECT_EQ(task.pTask->pszTaskOwner, "Ann");
            EXPECT_EQ(task.pTask->nTaskComplete, 1);

            ASSERT_TRUE(back.items.count("Pictured"));
            const pst::DecodedItem& contact = back.items.at("Pictured");
            // Exactly one attachment, checked with ASSERT because the next line indexes it.
            ASSERT_EQ(contact.pAttachments.size(), 1u);
            const pst::AttachmentRecord& picture = contact.pAttachments[0];
            EXPECT_EQ(picture.pszLongFilename, "contactpicture.JPG");
            ASSERT_TRUE(picture.pbData);
            const Bytes expected = pictureBytes();
            // Compares length as well as content, so a picture cut short or padded fails too.
            EXPECT_TRUE(std::ranges::equal(picture.pbData->bytes(), expected));
            // Holds only if the contact has a single top-level attachment and its flag is set.
            EXPECT_EQ(back.photoFlags, std::vector<bool>{true});

            ASSERT_TRUE(back.items.count("Blue"));
            const pst::DecodedItem& note = back.items.at("Blue");
            ASSERT_TRUE(note.pNote);
            EXPECT_EQ(note.pNote->nColor, 0) << "a stored blue is not an absent colour";
            EXPECT_EQ(note.pNote->nHeight, 166);
        }
    }
}

}  // namespace
}  // namespace velmarq::store::test
