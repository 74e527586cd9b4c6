// Sticky notes: colour (blue is 0), window, and the modification time's fallbacks.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/item_time.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

// How the fake records a put through the note's class fields.
std::vector<std::vector<std::string>> ClassFieldPuts(const store::fake::CallLog& log) {
    // Both lookups use at(), so a recorded call with fewer than two arguments throws instead of
    // reading past the end. The order of the log is kept, which lets the caller check the sequence
    // of puts as well as their values.
    std::vector<std::vector<std::string>> out;
    for (const auto& call : log.callsOf("item.setClassField"))
        out.push_back({call.args.at(0), call.args.at(1)});
    return out;
}

// The top edge is fixed at 20, so each case of the window test expects one put for it, and only
// colour and left edge vary.
pst::DecodedItem Note(std::optional<std::int32_t> colour, std::int32_t left) {
    pst::DecodedItem item = MailItemBuilder().kind(pst::ITEM_KIND_STICKY_NOTE).subject("N").build();
    item.pNote = std::make_unique<pst::StickyNoteRecord>();
    item.pNote->nColor = colour;
    item.pNote->nLeft = left;
    item.pNote->nTop = 20;
    return item;
}

TEST(StickyNoteWriter, ColourAndWindow) {
    struct Case {
        std::optional<std::int32_t> colour;
        std::int32_t left;
        std::vector<std::vector<std::string>> puts;
    };
    // A stored colour of 0 is put as 0, while an absent colour is not put at all. A colour of 9 is
    // put as 4, and a left edge of 0 is skipped.
    const Case cases[] = {
        {0, 10, {{"0x60040008", "i32 0"}, {"0x60040006", "i32 10"}, {"0x60040004", "i32 20"}}},
        {9, 0, {{"0x60040008", "i32 4"}, {"0x60040004", "i32 20"}}},
        {std::nullopt, 0, {{"0x60040004", "i32 20"}}},
    };
    for (const Case& c : cases) {
        WriterFixture f;
        EXPECT_EQ(f.write(Note(c.colour, c.left)).status, ItemSaveStatus::Written);
        // Whole lists are compared, so a put that is extra, missing or out of order fails the
        // case.
        EXPECT_EQ(ClassFieldPuts(f.session.log()), c.puts) << f.session.log().text();
        ASSERT_EQ(f.sink.items.size(), 1u);
        EXPECT_EQ(f.sink.items[0].kind, pst::ITEM_KIND_STICKY_NOTE);
        EXPECT_EQ(f.sink.items[0].attachmentCount, 0u);
    }
}

std::optional<pst::RawValue> StoredTime(std::uint64_t fileTime) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &fileTime, 8);  // little-endian, as stored
    return pst::RawValue(bytes);
}

TEST(StickyNoteWriter, ModificationTimeFallsBackWithoutASubmitTime) {
    // The three times differ, so the saved value shows which source it was taken from.
    const std::uint64_t modified = FileTimeAt(1'000'000'000);
    const std::uint64_t submitted = FileTimeAt(900'000'000);
    const std::uint64_t delivered = FileTimeAt(800'000'000);
    // 22 bytes: its first six give the time.
    std::vector<std::uint8_t> index(22, 0);
    const std::uint8_t head[6] = {0x01, 0xC0, 0x4A, 0x1B, 0x2C, 0x3D};
    std::copy(std::begin(head), std::end(head), index.begin());
    // The expected time comes from the same function that reads conversation indexes, so this test
    // checks which source is chosen, not how the index is converted.
    const std::optional<ItemTime> indexTime = ConversationIndexTime(index);
    ASSERT_TRUE(indexTime);
    struct Case {
        const char* name;
        bool withModified, withSubmit, withDelivery;
        std::optional<std::uint64_t> expected;
    };
    // The conversation index is present in all four cases. With only a submit time beside it
    // nothing is saved, so a submit time stops the fallback to the index too. A delivery time goes
    // before the index.
    const Case cases[] = {
        {"modification time", true, true, true, modified},
        {"submit time only", false, true, false, std::nullopt},
        {"delivery time only", false, false, true, delivered},
        {"conversation index only", false, false, false, indexTime->fileTime},
    };
    for (const Case& c : cases) {
        WriterFixture f;
        MailItemBuilder b;
        b.kind(pst::ITEM_KIND_STICKY_NOTE).subject("N").conversationIndex(index);
        if (c.withSubmit)
            b.submitTime(submitted);
        if (c.withDelivery)
            b.deliveryTime(delivered);
        pst::DecodedItem item = b.build();
        if (c.withModified)
            item.pftLastModificationTime = StoredTime(modified);
        EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written) << c.name;
        // TimeOf gives nullopt when the message has no such property, so the submit case passes
        // only if 0x3008 is absent.
        EXPECT_EQ(TimeOf(f.message().props, 0x3008), c.expected) << c.name;
    }
}

// Notes and lists keep their categories under "Keywords", as every kind does.
TEST(StickyNoteWriter, NotesAndListsKeepTheirCategories) {
    for (const std::uint32_t kind : {pst::ITEM_KIND_STICKY_NOTE, pst::ITEM_KIND_DIST_LIST}) {
        WriterFixture f;
        pst::DecodedItem item = MailItemBuilder().kind(kind).subject("N").build();
        item.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"Red", "Blue"}));
        EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written);
        const auto* keywords =
            NamedOf(f.message(), store::NamedPropKey::string(store::PS_PUBLIC_STRINGS, "Keywords"));
        // This has to be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(keywords, nullptr) << kind;
        EXPECT_EQ(keywords->value, store::PropValue(std::vector<std::string>{"Red", "Blue"}));
    }
}

}  // namespace
}  // namespace velmarq::engine::test
