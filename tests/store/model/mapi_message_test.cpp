#include "store/model/mapi_message.h"

#include <gtest/gtest.h>

#include "store/model/prop_tags.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store {
namespace {

TEST(PropertyMap, StoresTextTagsAsUnicodeAndAnswersBothForms) {
    PropertyMap props;
    props.set(0x0037001E, "Subject");
    props.set(0x3A58101E, std::vector<std::string>{"Ann", "Bob"});
    ASSERT_EQ(props.entries().size(), 2u);
    EXPECT_EQ(props.entries()[0].type, PT_UNICODE);
    EXPECT_EQ(props.entries()[1].type, PT_MV_UNICODE);
    EXPECT_EQ(props.text(0x0037001E), "Subject");
    EXPECT_EQ(props.text(PR_SUBJECT), "Subject");
    EXPECT_EQ(props.text(0x00370000), "Subject") << "PT_UNSPECIFIED matches any type";
    EXPECT_EQ(props.get(0x00370102), nullptr) << "another type does not match";
    EXPECT_EQ(props.text(PR_BODY), "");
}

TEST(PropertyMap, OneValuePerIdKeptInIdOrder) {
    PropertyMap props;
    props.set(0x3FDE0003, 1252);
    props.set(0x00170003, 2);
    props.set(0x0E070003, std::int16_t{1});
    props.set(0x00170003, 1);     // replaces
    props.set(0x0017000B, true);  // same id, another type: replaces as well
    std::vector<PropId> ids;
    for (const auto& entry : props.entries())
        ids.push_back(entry.key);
    EXPECT_EQ(ids, (std::vector<PropId>{0x0017, 0x0E07, 0x3FDE}));
    EXPECT_EQ(*props.getAs<bool>(0x0017000B), true);
    EXPECT_EQ(*props.getAs<std::int32_t>(PR_MESSAGE_FLAGS), 1);
    EXPECT_TRUE(props.erase(0x0017000B));
    EXPECT_FALSE(props.erase(0x0017000B));
    EXPECT_EQ(props.size(), 2u);
}

TEST(PropertyMap, RefusesNamedIdsAndUntypedTags) {
    PropertyMap props;
    EXPECT_THROW(props.set(0x8001001F, "x"), StoreError);
    EXPECT_THROW(props.set(0x00370000, "x"), StoreError);
    EXPECT_THROW(props.set(PR_SUBJECT, 5), StoreError);
    EXPECT_TRUE(props.empty());
}

TEST(MapiMessage, CopiesEmbeddedMessagesDeeply) {
    MapiMessage inner;
    inner.props.set(PR_SUBJECT, "inner");
    MapiMessage outer;
    outer.named.set(NamedPropKey::lid(PSETID_Common, 0x8514), PT_BOOLEAN, 1);
    outer.attachments.push_back({{}, EmbeddedMessage(inner)});
    MapiMessage copy = outer;
    EXPECT_EQ(copy, outer);
    std::get<EmbeddedMessage>(copy.attachments[0].data).message().props.set(PR_SUBJECT, "other");
    EXPECT_NE(copy, outer);
    EXPECT_EQ(std::get<EmbeddedMessage>(outer.attachments[0].data).message().props.text(PR_SUBJECT),
              "inner");
    EXPECT_EQ(outer.named.find(NamedPropKey::lid(PSETID_Common, 0x8514))->value, PropValue{true})
        << "an integer put under a boolean type is kept as its truth";
}

TEST(MapiMessage, ReadsAttachmentBytesFromWhereTheyAre) {
    test::TempDir dir;
    const auto file = dir.write("a.bin", {1, 2, 3});
    EXPECT_EQ(readAttachmentBytes({{}, Bytes{9}}), Bytes{9});
    EXPECT_EQ(readAttachmentBytes({{}, FileSource{file}}), (Bytes{1, 2, 3}));
    EXPECT_EQ(readAttachmentBytes({{}, EmbeddedMessage(MapiMessage{})}), Bytes{});
    EXPECT_EQ(readAttachmentBytes({}), Bytes{});
    EXPECT_THROW(readAttachmentBytes({{}, FileSource{dir.path() / "missing"}}), StoreError);
}

}  // namespace
}  // namespace velmarq::store
