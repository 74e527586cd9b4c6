#include <gtest/gtest.h>

#include "store/model/dist_list_members.h"
#include "store/model/entry_id.h"
#include "store/model/named_props.h"
#include "store/model/prop_tags.h"
#include "store/model/recipient_row.h"
#include "store/model/rtf_wrap.h"
#include "tests/support/fixtures.h"

namespace velmarq::store {
namespace {

TEST(RtfWrap, UncompressedFormMatchesTheFixture) {
    const auto fixture = test::readFixture("rtf/MELA.bin");
    const auto rtfBytes = test::readFixture("rtf/MELA.rtf");
    ASSERT_FALSE(fixture.empty());
    const std::string rtf(rtfBytes.begin(), rtfBytes.end());
    EXPECT_EQ(unwrapUncompressedRtf(fixture), rtf);

    const Bytes wrapped = wrapUncompressedRtf(rtf);
    ASSERT_EQ(wrapped.size(), fixture.size());
    // COMPSIZE is the content size plus 12 as [MS-OXRTFCP] requires; the fixture's writer stored
    // the raw size there. Everything after it is the same.
    EXPECT_EQ(wrapped[0] | wrapped[1] << 8, static_cast<int>(rtf.size() + 12));
    EXPECT_TRUE(std::equal(wrapped.begin() + 4, wrapped.end(), fixture.begin() + 4));
    EXPECT_EQ(unwrapUncompressedRtf(wrapped), rtf);
}

TEST(RtfWrap, RefusesCompressedAndShortValues) {
    EXPECT_FALSE(unwrapUncompressedRtf(test::readFixture("rtf/LZFu.bin")));
    Bytes truncated = wrapUncompressedRtf("{\\rtf1 hello}");
    truncated.pop_back();
    EXPECT_FALSE(unwrapUncompressedRtf(truncated));
    EXPECT_FALSE(unwrapUncompressedRtf(Bytes(8, 0)));
    EXPECT_EQ(unwrapUncompressedRtf(wrapUncompressedRtf("")), "");
}

TEST(EntryIds, MessageAndStoreIdsCarryTheRecordKeyAndNodeId) {
    const Guid key = *Guid::parse("{11223344-5566-7788-99AA-BBCCDDEEFF00}");
    const EntryId id = makeMessageEntryId(key, 0x00200024);
    const Bytes expected{0,    0,    0,    0,    0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77,
                         0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00, 0x24, 0x00, 0x20, 0x00};
    EXPECT_EQ(id, expected);
    const auto parsed = parseMessageEntryId(id);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->recordKey, key);
    EXPECT_EQ(parsed->nid, 0x00200024u);
    EXPECT_EQ(makeStoreEntryId(key), Bytes(expected.begin(), expected.begin() + 20));
    EXPECT_FALSE(parseMessageEntryId(makeStoreEntryId(key)));
    Bytes flagged = id;
    flagged[0] = 1;
    EXPECT_FALSE(parseMessageEntryId(flagged));
}

TEST(EntryIds, OneOffEntryIdAndSearchKey) {
    const Bytes id = makeOneOffEntryId("Ann", "SMTP", "a@x.org");
    const Bytes head{0,    0,    0,    0,    0x81, 0x2B, 0x1F, 0xA4, 0xBE, 0xA3, 0x10, 0x19,
                     0x9D, 0x6E, 0x00, 0xDD, 0x01, 0x0F, 0x54, 0x02, 0x00, 0x00, 0x01, 0x80};
    ASSERT_GT(id.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), id.begin()));
    Bytes strings;
    for (const char* s : {"Ann", "SMTP", "a@x.org"}) {
        for (const char* c = s; *c; ++c)
            strings.insert(strings.end(), {static_cast<std::uint8_t>(*c), 0});
        strings.insert(strings.end(), {0, 0});
    }
    EXPECT_EQ(Bytes(id.begin() + 24, id.end()), strings);
    const Bytes key = makeSearchKey("smtp", "Ann.Lee@x.org");
    EXPECT_EQ(std::string(key.begin(), key.end()), std::string("SMTP:ANN.LEE@X.ORG") + '\0');
}

TEST(RecipientRow, FullRowForAnAddressedRecipient) {
    const auto row = makeRecipientRow({"Ann Lee", "ann@x.org", "SMTP", RecipientType::Cc}, 3);
    EXPECT_EQ(row.text(PR_DISPLAY_NAME), "Ann Lee");
    EXPECT_EQ(row.text(PR_EMAIL_ADDRESS), "ann@x.org");
    EXPECT_EQ(row.text(PR_ADDRTYPE), "SMTP");
    EXPECT_EQ(row.text(PR_SMTP_ADDRESS), "ann@x.org");
    EXPECT_EQ(*row.getAs<Bytes>(PR_ENTRYID), makeOneOffEntryId("Ann Lee", "SMTP", "ann@x.org"));
    EXPECT_EQ(*row.getAs<Bytes>(PR_SEARCH_KEY), makeSearchKey("SMTP", "ann@x.org"));
    EXPECT_EQ(*row.getAs<std::int32_t>(PR_RECIPIENT_TYPE), 2);
    EXPECT_EQ(*row.getAs<std::int32_t>(PR_ROWID), 3);
    EXPECT_EQ(*row.getAs<std::int32_t>(PR_OBJECT_TYPE), MAPI_MAILUSER);
    EXPECT_EQ(*row.getAs<std::int32_t>(PR_DISPLAY_TYPE), DT_MAILUSER);
    EXPECT_EQ(*row.getAs<std::int32_t>(PR_RECIPIENT_FLAGS), recipSendable);
}

TEST(RecipientRow, NameOnlyExchangeAndDefaults) {
    const auto nameOnly = makeRecipientRow({"Conference room", "", "", RecipientType::To}, 0);
    EXPECT_EQ(nameOnly.text(PR_DISPLAY_NAME), "Conference room");
    EXPECT_FALSE(nameOnly.has(PR_EMAIL_ADDRESS));
    EXPECT_FALSE(nameOnly.has(PR_ENTRYID));
    EXPECT_FALSE(nameOnly.has(PR_ADDRTYPE));

    const auto exchange = makeRecipientRow({"Bob", "/o=X/cn=bob", "EX", RecipientType::Bcc}, 1);
    EXPECT_EQ(exchange.text(PR_ADDRTYPE), "EX");
    EXPECT_FALSE(exchange.has(PR_SMTP_ADDRESS));

    const auto noType = makeRecipientRow({"", "c@x.org", "", RecipientType::To}, 2);
    EXPECT_EQ(noType.text(PR_ADDRTYPE), "SMTP");
    EXPECT_EQ(noType.text(PR_DISPLAY_NAME), "c@x.org");

    EXPECT_THROW(makeRecipientRow({"x", "", "", static_cast<RecipientType>(4)}, 0), StoreError);
    EXPECT_THROW(makeRecipientRow({"x", "", "", static_cast<RecipientType>(-1)}, 0), StoreError);
}

TEST(RecipientRow, DisplayListsJoinNamesOfOneType) {
    std::vector<PropertyMap> rows{
        makeRecipientRow({"Ann", "a@x", "SMTP", RecipientType::To}, 0),
        makeRecipientRow({"Bob", "b@x", "SMTP", RecipientType::Cc}, 1),
        makeRecipientRow({"Cy", "c@x", "SMTP", RecipientType::To}, 2),
    };
    EXPECT_EQ(displayList(rows, RecipientType::To), "Ann; Cy");
    EXPECT_EQ(displayList(rows, RecipientType::Cc), "Bob");
    EXPECT_EQ(displayList(rows, RecipientType::Bcc), "");
    EXPECT_TRUE(hasRecipientsOfType(rows, RecipientType::Cc));
    EXPECT_FALSE(hasRecipientsOfType(rows, RecipientType::Bcc));
}

TEST(DistListMembers, AppendsOneOffsAndKeepsTheChecksum) {
    MapiMessage list;
    appendDistListMember(list, "Ann", "ann@x.org", "SMTP");
    appendDistListMember(list, "Bob", "bob@x.org", "");
    const auto* members =
        std::get_if<std::vector<Bytes>>(getTarget(list, PidLidDistributionListMembers));
    const auto* oneOffs =
        std::get_if<std::vector<Bytes>>(getTarget(list, PidLidDistributionListOneOffMembers));
    ASSERT_TRUE(members && oneOffs);
    const std::vector<Bytes> expected{makeOneOffEntryId("Ann", "SMTP", "ann@x.org"),
                                      makeOneOffEntryId("Bob", "SMTP", "bob@x.org")};
    EXPECT_EQ(*members, expected);
    EXPECT_EQ(*oneOffs, expected);
    EXPECT_EQ(*getTarget(list, PidLidDistributionListChecksum),
              PropValue{static_cast<std::int32_t>(distListChecksum(expected))});
    // CRC-32 of "123456789" is the standard check value; the checksum runs across members.
    const std::string check = "123456789";
    EXPECT_EQ(distListChecksum(
                  {Bytes(check.begin(), check.begin() + 4), Bytes(check.begin() + 4, check.end())}),
              0xCBF43926u);
}

}  // namespace
}  // namespace velmarq::store
