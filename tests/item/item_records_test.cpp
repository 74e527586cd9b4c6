// The records: a fully built item is released by its destructor (the sanitizer build checks that
// nothing leaks or is freed twice), raw values keep a terminating zero, and the dump names fields.
#include <gtest/gtest.h>

#include "pst/item/item_dump.h"
#include "tests/item/item_test_support.h"

namespace velmarq::pst {
namespace {

DecodedItem everyRecord() {
    DecodedItem item;
    item.pMessage = std::make_unique<MessagePropertyRecord>();
    item.pMessage->pSubject = std::make_unique<SubjectRecord>();
    item.pMessage->pSubject->pszText = "Subject";
    item.pMessage->pszHtml = RawValue(test::bytesOf("<p>x</p>"));
    item.pStoreFolder = std::make_unique<StoreFolderRecord>();
    item.pContact = std::make_unique<ContactRecord>();
    item.pContact->pszDisplayName = "Ann";
    item.pAppointment = std::make_unique<AppointmentRecord>();
    item.pJournal = std::make_unique<JournalRecord>();
    item.pNote = std::make_unique<StickyNoteRecord>();
    item.pTask = std::make_unique<TaskRecord>();
    item.pOneOffMembers = std::make_unique<OneOffMemberList>();
    item.pOneOffMembers->ansiMembers.push_back({"A", "SMTP", "a@example.com"});
    item.pOneOffMembers->wideMembers.push_back({"B", "EX", "/o=x"});
    item.pszDisplayName = "Ann";
    item.pRecipients.resize(2);
    item.pRecipients[1].pszDisplayName = "Bo";
    item.pAttachments.resize(2);
    item.pAttachments[0].pbData = RawValue(test::bytesOf("data"));
    item.pAttachments[1].pEmbeddedMessage = std::make_unique<DecodedItem>();
    item.pAttachments[1].pEmbeddedMessage->pszMessageClass = "IPM.Note";
    return item;
}

TEST(ItemRecords, AFullyBuiltItemIsReleasedWhole) {
    DecodedItem item = everyRecord();
    // Two records, two copies of the same name: each owns its own.
    EXPECT_NE(item.pszDisplayName->data(), item.pContact->pszDisplayName->data());
    DecodedItem moved = std::move(item);
    EXPECT_EQ(moved.pAttachments[1].pEmbeddedMessage->pszMessageClass, "IPM.Note");
    FreeDecodedItem(moved);
    EXPECT_FALSE(moved.pMessage);
    EXPECT_TRUE(moved.pAttachments.empty());
    FreeDecodedItem(moved);  // a second release of an empty item changes nothing
}

TEST(ItemRecords, RawValuesOfNBytesHoldNPlusOne) {
    for (std::size_t n : {0u, 1u, 8u, 300u}) {
        const std::vector<std::uint8_t> bytes(n, 0x41);
        const RawValue raw(bytes);
        EXPECT_EQ(raw.size(), n);
        ASSERT_EQ(raw.withTerminator().size(), n + 1);
        EXPECT_EQ(raw.withTerminator().back(), 0);
        EXPECT_EQ(raw.asChars(), std::string(n, 'A'));
    }
}

TEST(ItemRecords, AClassAloneMakesNoMessageRecord) {
    const DecodedItem item = test::parsed({test::unicodeCell(0x001A, "IPM.Note")});
    EXPECT_EQ(item.nItemKind, ITEM_KIND_MAIL);
    EXPECT_FALSE(item.pMessage);
    EXPECT_FALSE(test::parsed({test::unicodeCell(0x0037, "")}).pMessage->pSubject);
}

TEST(ItemRecords, TheDumpNamesFieldsAndNestsEmbeddedMessages) {
    const std::string dump = DumpDecodedItem(everyRecord());
    for (const char* line :
         {"pszDisplayName: \"Ann\"\n", "pMessage.pSubject.pszText: \"Subject\"\n",
          "pMessage.pszHtml: 8 bytes 3C703E783C2F703E\n", "pContact.pszDisplayName: \"Ann\"\n",
          "pOneOffMembers.wideMembers[0].pszAddressType: \"EX\"\n",
          "pRecipients[1].pszDisplayName: \"Bo\"\n", "pAttachments[0].pbData: 4 bytes 64617461\n",
          "pAttachments[1].pEmbeddedMessage.pszMessageClass: \"IPM.Note\"\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

}  // namespace
}  // namespace velmarq::pst
