#include "store/model/embedded_staging.h"

#include <gtest/gtest.h>

#include "store/model/prop_tags.h"
#include "tests/store/model/fake_store.h"

namespace velmarq::store::test {
namespace {

using EmbeddedStagingTest = FakeStoreTest;

// What an embedded-mode writer does: the item goes to "Deleted Items" and waits under its parent.
EntryId writeStaged(IMailStore& store, const std::string& subject) {
    IMailFolder& deleted = *store.topFolder().findFolder("Deleted Items");
    auto item = deleted.addItem("IPM.Note");
    if (!subject.empty())
        item->set(ItemProperty::Subject, subject);
    item->set(ItemProperty::Body, "body of " + subject);
    item->save();
    return item->entryId();
}

std::vector<std::string> embeddedSubjects(const MapiMessage& message) {
    std::vector<std::string> out;
    for (const auto& a : message.attachments)
        if (const auto* e = std::get_if<EmbeddedMessage>(&a.data))
            out.push_back(e->message().props.text(PR_SUBJECT));
    return out;
}

TEST_F(EmbeddedStagingTest, EveryItemStagedUnderAParentIsAttachedInOrder) {
    EmbeddedStaging staging;
    staging.stage(7, {writeStaged(store, "first"), 1});
    staging.stage(7, {writeStaged(store, "second"), 1});
    staging.stage(9, {writeStaged(store, "other parent"), 1});
    EXPECT_EQ(staging.pending(7), 2u);
    EXPECT_EQ(staging.pendingTotal(), 3u);

    auto parent = newItem();
    EXPECT_EQ(staging.attachTo(7, *parent, session, store.storeId()), 2u);
    parent->save();
    EXPECT_EQ(embeddedSubjects(parent->message()), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(staging.pending(7), 0u);
    EXPECT_EQ(staging.pending(9), 1u);
    // The attached copies left "Deleted Items"; the other parent's is still there.
    EXPECT_EQ(model.top().child("Deleted Items")->items().size(), 1u);
}

// An item embedded in an embedded item waits for its own parent, which carries it.
TEST_F(EmbeddedStagingTest, NestedItemsReachTheirOwnParents) {
    EmbeddedStaging staging;
    constexpr EmbeddedStaging::ParentKey outerKey = 1, middleKey = 2;
    staging.stage(middleKey, {writeStaged(store, "inner"), 1});

    IMailFolder& deleted = *store.topFolder().findFolder("Deleted Items");
    auto middle = deleted.addItem("IPM.Note");
    middle->set(ItemProperty::Subject, "middle");
    EXPECT_EQ(staging.attachTo(middleKey, *middle, session, store.storeId()), 1u);
    middle->save();
    staging.stage(outerKey, {middle->entryId(), 1});

    auto outer = newItem();
    outer->set(ItemProperty::Subject, "outer");
    EXPECT_EQ(staging.attachTo(outerKey, *outer, session, store.storeId()), 1u);
    outer->save();

    ASSERT_EQ(embeddedSubjects(outer->message()), (std::vector<std::string>{"middle"}));
    const auto& m = std::get<EmbeddedMessage>(outer->message().attachments[0].data).message();
    EXPECT_EQ(embeddedSubjects(m), (std::vector<std::string>{"inner"}));
    EXPECT_TRUE(model.top().child("Deleted Items")->items().empty());
    EXPECT_EQ(staging.pendingTotal(), 0u);
}

struct KindCase {
    std::int32_t kind;
    bool attached;
};

class StagedKinds : public EmbeddedStagingTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(StagedKinds, OnlyMessageKindsAreAttachedAndTheListEmptiesEitherWay) {
    EmbeddedStaging staging;
    staging.stage(3, {writeStaged(store, "x"), GetParam().kind});
    auto parent = newItem();
    EXPECT_EQ(staging.attachTo(3, *parent, session, store.storeId()),
              GetParam().attached ? 1u : 0u);
    EXPECT_EQ(staging.pending(3), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StagedKinds,
                         ::testing::Values(KindCase{1, true}, KindCase{8, true}, KindCase{9, true},
                                           KindCase{10, true}, KindCase{11, true},
                                           KindCase{12, true}, KindCase{14, true},
                                           KindCase{0, false}, KindCase{2, false},
                                           KindCase{13, false}));

TEST_F(EmbeddedStagingTest, AnUnnamedItemIsUnknownAndAFailingOneIsLeftOut) {
    EmbeddedStaging staging;
    staging.stage(5, {Bytes{1, 2, 3}, 1});  // no such item
    staging.stage(5, {writeStaged(store, ""), 1});
    auto parent = newItem();
    EXPECT_EQ(staging.attachTo(5, *parent, session, store.storeId()), 1u);
    ASSERT_EQ(parent->message().attachments.size(), 1u);
    EXPECT_EQ(parent->message().attachments[0].props.text(PR_DISPLAY_NAME), "Unknown");
    EXPECT_EQ(staging.pending(5), 0u);
}

TEST_F(EmbeddedStagingTest, TakeForgetsWithoutAttaching) {
    EmbeddedStaging staging;
    staging.stage(4, {writeStaged(store, "a"), 1});
    EXPECT_EQ(staging.take(4).size(), 1u);
    EXPECT_TRUE(staging.take(4).empty());
    EXPECT_EQ(model.top().child("Deleted Items")->items().size(), 1u);
}

}  // namespace
}  // namespace velmarq::store::test
