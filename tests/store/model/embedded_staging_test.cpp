/*
 * Exercises the waiting list that carries embedded items from "Deleted Items" to the parents they
 * belong to. A writer saves an item there and stages its entry id and a kind number under a parent
 * key. Later attachTo fetches the items staged under that key, attaches those of a message kind,
 * and removes the copies from the folder. The discard calls remove copies without attaching them,
 * and take just hands the entries back. The tests watch three places that must stay in step: the
 * parent's attachments, the folder's contents and the pending counts.
 */
#include "store/model/embedded_staging.h"

#include <gtest/gtest.h>

#include "store/model/prop_tags.h"
#include "tests/store/model/fake_store.h"

namespace velmarq::store::test {
namespace {

using EmbeddedStagingTest = FakeStoreTest;

// What an embedded-mode writer does: the item goes to "Deleted Items" and waits under its parent.
EntryId writeStaged(IMailStore& store, const std::string& subject) {
    // The pointer is dereferenced unchecked, which relies on the fixture's store having been
    // created with this folder.
    IMailFolder& deleted = *store.topFolder().findFolder("Deleted Items");
    auto item = deleted.addItem("IPM.Note");
    // An empty subject is left unset rather than stored as empty text, which gives the
    // unnamed-item test an item with no subject at all.
    if (!subject.empty())
        item->set(ItemProperty::Subject, subject);
    item->set(ItemProperty::Body, "body of " + subject);
    // The save has to come before entryId, because an item that was never saved has no id and the
    // request fails with NotSaved.
    item->save();
    return item->entryId();
}

// Lists subjects in attachment order and skips attachments that hold something other than a
// message, so callers can check both content and order.
std::vector<std::string> embeddedSubjects(const MapiMessage& message) {
    std::vector<std::string> out;
    for (const auto& a : message.attachments)
        if (const auto* e = std::get_if<EmbeddedMessage>(&a.data))
            out.push_back(e->message().props.text(PR_SUBJECT));
    return out;
}

// Keys keep parents apart: attaching for 7 takes its two items in the order they were staged and
// leaves the one under 9 waiting, both in the staging and in the folder.
TEST_F(EmbeddedStagingTest, EveryItemStagedUnderAParentIsAttachedInOrder) {
    EmbeddedStaging staging;
    staging.stage(7, {writeStaged(store, "first"), 1});
    staging.stage(7, {writeStaged(store, "second"), 1});
    staging.stage(9, {writeStaged(store, "other parent"), 1});
    EXPECT_EQ(staging.pending(7), 2u);
    EXPECT_EQ(staging.pendingTotal(), 3u);

    auto parent = newItem();
    // The return value is the number of items attached. The parent is saved afterwards, so that
    // its stored form includes them.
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
    // The keys are plain numbers chosen by the caller. The inner item waits under the middle one's
    // key and the middle one under the outer's.
    constexpr EmbeddedStaging::ParentKey outerKey = 1, middleKey = 2;
    staging.stage(middleKey, {writeStaged(store, "inner"), 1});

    IMailFolder& deleted = *store.topFolder().findFolder("Deleted Items");
    auto middle = deleted.addItem("IPM.Note");
    middle->set(ItemProperty::Subject, "middle");
    // The work must go from the inside out. The middle item takes in "inner" before it is saved,
    // because the outer parent later fetches it by entry id and must find the inner item already
    // in it.
    EXPECT_EQ(staging.attachTo(middleKey, *middle, session, store.storeId()), 1u);
    middle->save();
    staging.stage(outerKey, {middle->entryId(), 1});

    auto outer = newItem();
    outer->set(ItemProperty::Subject, "outer");
    EXPECT_EQ(staging.attachTo(outerKey, *outer, session, store.storeId()), 1u);
    outer->save();

    // This assertion guards the lines below, which index the first attachment and require it to
    // hold a message.
    ASSERT_EQ(embeddedSubjects(outer->message()), (std::vector<std::string>{"middle"}));
    const auto& m = std::get<EmbeddedMessage>(outer->message().attachments[0].data).message();
    EXPECT_EQ(embeddedSubjects(m), (std::vector<std::string>{"inner"}));
    // Both the inner and the middle copies were written to this folder, so finding it empty shows
    // that each level removed its own.
    EXPECT_TRUE(model.top().child("Deleted Items")->items().empty());
    EXPECT_EQ(staging.pendingTotal(), 0u);
}

// A staged kind number and whether an item of that kind ends up attached. The unnamed namespace
// keeps this type apart from other types with the same name in test code.
struct KindCase {
    std::int32_t kind;
    bool attached;
};

class StagedKinds : public EmbeddedStagingTest, public ::testing::WithParamInterface<KindCase> {};

// The kind decides about attaching and nothing else. For an unattached kind the result is 0 and
// the parent stays empty, yet the staged entry and the copy in "Deleted Items" still go.
TEST_P(StagedKinds, OnlyMessageKindsAreAttachedAndEveryCopyIsRemoved) {
    EmbeddedStaging staging;
    staging.stage(3, {writeStaged(store, "x"), GetParam().kind});
    auto parent = newItem();
    EXPECT_EQ(staging.attachTo(3, *parent, session, store.storeId()),
              GetParam().attached ? 1u : 0u);
    EXPECT_EQ(parent->message().attachments.size(), GetParam().attached ? 1u : 0u);
    EXPECT_EQ(staging.pending(3), 0u);
    EXPECT_TRUE(model.top().child("Deleted Items")->items().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, StagedKinds,
                         ::testing::Values(KindCase{1, true}, KindCase{8, true}, KindCase{9, true},
                                           KindCase{10, true}, KindCase{11, true},
                                           KindCase{12, true}, KindCase{14, true},
                                           KindCase{0, false}, KindCase{2, false},
                                           KindCase{13, false}));

// The first entry cannot be fetched and is dropped without an error, so the count is 1 and not 2.
// The second has no subject, so its attachment is named "Unknown".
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

// Three items staged under one parent; the second call of one operation fails. A refused value
// leaves that item out (its copy removed where it could be fetched) and the rest go in; an
// output failure goes straight out, with the items from the failing one on still staged.
struct FailureCase {
    // The operation name as the call log writes it; a misspelled one would plant a failure that
    // never happens.
    const char* operation;
    StoreErrorCode code;
    std::size_t attached;     // -1 when the failure is thrown
    std::size_t leftDeleted;  // copies still in "Deleted Items"
    std::size_t stillStaged;
};

class StagingFailures : public EmbeddedStagingTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StagingFailures, RefusedItemsAreLeftOutAndOutputFailuresPassOn) {
    const FailureCase& c = GetParam();
    EmbeddedStaging staging;
    for (const char* subject : {"a", "b", "c"})
        staging.stage(6, {writeStaged(store, subject), 1});
    auto parent = newItem();
    // Calls are counted from the start of the log. Writing the three items uses none of the
    // operations in the table, so the second call is the one made for "b".
    session.log().failNth(c.operation, 2, c.code);
    // The assignment inside the lambda is never reached when attachTo throws, so the starting
    // value survives and marks that case.
    std::size_t attached = SIZE_MAX;
    const auto error =
        errorOf([&] { attached = staging.attachTo(6, *parent, session, store.storeId()); });
    EXPECT_EQ(error, isOutputFailure(c.code) ? std::optional(c.code) : std::nullopt);
    EXPECT_EQ(attached, c.attached);
    EXPECT_EQ(model.top().child("Deleted Items")->items().size(), c.leftDeleted);
    EXPECT_EQ(staging.pending(6), c.stillStaged);
}

constexpr auto kRefused = StoreErrorCode::Injected;
constexpr auto kOutput = StoreErrorCode::OutputFile;

// With a refusal, "b" decides the numbers. If it cannot be fetched it cannot be removed either: 2
// attached, 1 copy left. If attaching fails, its copy is still removed: 2 and 0. If removal fails,
// it is already attached: 3 and 1. With an output failure, "a" is finished while "b" and "c"
// remain both staged and in the folder, giving 2 and 2 whichever step failed.
INSTANTIATE_TEST_SUITE_P(
    Failures, StagingFailures,
    ::testing::Values(FailureCase{"session.getMessageFromId", kRefused, 2, 1, 0},
                      FailureCase{"attachments.addEmbedded", kRefused, 2, 0, 0},
                      FailureCase{"item.remove", kRefused, 3, 1, 0},
                      FailureCase{"session.getMessageFromId", kOutput, SIZE_MAX, 2, 2},
                      FailureCase{"attachments.addEmbedded", kOutput, SIZE_MAX, 2, 2},
                      FailureCase{"item.remove", kOutput, SIZE_MAX, 2, 2},
                      FailureCase{"item.remove", StoreErrorCode::OutputSizeLimit, SIZE_MAX, 2, 2}));

// The count of 4 includes the item of kind 13, which attachTo would not attach: discarding ignores
// the kind. The item under key 5 is untouched.
TEST_F(EmbeddedStagingTest, DiscardRemovesWithoutAttaching) {
    EmbeddedStaging staging;
    for (const char* subject : {"a", "b", "c"})
        staging.stage(4, {writeStaged(store, subject), 1});
    staging.stage(5, {writeStaged(store, "other"), 1});
    staging.stage(4, {writeStaged(store, "a contact"), 13});
    EXPECT_EQ(staging.discard(4, session, store.storeId()), 4u);
    EXPECT_EQ(staging.pending(4), 0u);
    EXPECT_EQ(staging.pending(5), 1u);
    EXPECT_EQ(session.log().countOf("attachments.addEmbedded"), 0u);
    ASSERT_EQ(model.top().child("Deleted Items")->items().size(), 1u);
    EXPECT_EQ(model.top().child("Deleted Items")->items()[0].message.props.text(PR_SUBJECT),
              "other");
    EXPECT_EQ(staging.discard(4, session, store.storeId()), 0u) << "nothing left under it";
}

// A copy that cannot be removed is forgotten; an output failure passes on and keeps the rest.
TEST_F(EmbeddedStagingTest, DiscardSwallowsRefusalsButNotOutputFailures) {
    EmbeddedStaging staging;
    for (const char* subject : {"a", "b", "c"})
        staging.stage(4, {writeStaged(store, subject), 1});
    // The two failures hit different items. The first removal fails for "a", and the second fetch
    // fails for "b", which therefore never gets to a removal. Just "c" is discarded, so the result
    // is 1 and two copies stay in the folder, with nothing left staged.
    session.log().failNth("item.remove", 1);
    session.log().failNth("session.getMessageFromId", 2);
    EXPECT_EQ(staging.discard(4, session, store.storeId()), 1u);
    EXPECT_EQ(staging.pending(4), 0u);
    EXPECT_EQ(model.top().child("Deleted Items")->items().size(), 2u);

    session.log().clearFailures();
    for (const char* subject : {"d", "e", "f"})
        staging.stage(7, {writeStaged(store, subject), 1});
    // Removals made earlier in this test still count, so the target is the current count plus 2:
    // "d" is removed and "e" fails. "e" and "f" then remain staged.
    session.log().failNth("item.remove", session.log().countOf("item.remove") + 2, kOutput);
    EXPECT_EQ(errorOf([&] { staging.discard(7, session, store.storeId()); }), kOutput);
    EXPECT_EQ(staging.pending(7), 2u);
}

// When the job ends early, every parent's staged items go.
TEST_F(EmbeddedStagingTest, DiscardAllEmptiesTheStaging) {
    EmbeddedStaging staging;
    staging.stage(1, {writeStaged(store, "a"), 1});
    staging.stage(2, {writeStaged(store, "b"), 8});
    staging.stage(2, {writeStaged(store, "c"), 0});
    staging.stage(9, {writeStaged(store, "d"), 1});
    EXPECT_EQ(staging.discardAll(session, store.storeId()), 4u);
    EXPECT_EQ(staging.pendingTotal(), 0u);
    EXPECT_TRUE(model.top().child("Deleted Items")->items().empty());
    EXPECT_EQ(staging.discardAll(session, store.storeId()), 0u);

    staging.stage(1, {writeStaged(store, "e"), 1});
    staging.stage(2, {writeStaged(store, "f"), 1});
    // The very first removal throws, so no entry has been forgotten and both parents' items are
    // still pending.
    session.log().failEvery("item.remove", kOutput);
    EXPECT_EQ(errorOf([&] { staging.discardAll(session, store.storeId()); }), kOutput);
    EXPECT_EQ(staging.pendingTotal(), 2u);
}

// Taking hands the entries to the caller and clears the key, but touches no stored item: the copy
// stays in "Deleted Items" and is no longer tracked by the staging.
TEST_F(EmbeddedStagingTest, TakeForgetsWithoutAttaching) {
    EmbeddedStaging staging;
    staging.stage(4, {writeStaged(store, "a"), 1});
    EXPECT_EQ(staging.take(4).size(), 1u);
    EXPECT_TRUE(staging.take(4).empty());
    EXPECT_EQ(model.top().child("Deleted Items")->items().size(), 1u);
}

}  // namespace
}  // namespace velmarq::store::test
