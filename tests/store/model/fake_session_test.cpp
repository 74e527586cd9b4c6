/*
 * Pins down the behaviour of the in-memory mail session that other store tests build on. Calls go
 * in through the store interfaces, and results are read back from two sides: the model, which
 * holds folders and saved items, and the call log, which holds the operations with their
 * arguments. Failures planted in the log make a chosen operation throw. A session needs
 * createPstStore before its store can be used, an item needs a save before it has an entry id, and
 * finalize ends both.
 */
#include "store/model/fake/fake_session.h"

#include <gtest/gtest.h>

#include "store/model/prop_tags.h"
#include "tests/store/model/fake_store.h"

namespace velmarq::store::test {
namespace {

using fake::FakeMailFolder;
using FakeSessionTest = FakeStoreTest;

// Reduces the log to operation names, so that one comparison can check the order of a whole run.
std::vector<std::string> operations(const fake::CallLog& log) {
    std::vector<std::string> ops;
    for (const auto& call : log.calls())
        ops.push_back(call.operation);
    return ops;
}

TEST_F(FakeSessionTest, NewStoreHasItsTopFolderAndDeletedItems) {
    EXPECT_EQ(model.path(), "out/Repaired.pst");
    EXPECT_EQ(model.format(), PstFormat::Unicode);
    EXPECT_EQ(store.displayName(), "Velmarq");
    EXPECT_EQ(store.storeId(), makeStoreEntryId(model.recordKey()));
    IMailFolder& top = store.topFolder();
    EXPECT_EQ(top.name(), "Top of Personal Folders");
    // The lookup uses lower case while the folder keeps its own spelling, which the name check
    // below confirms.
    IMailFolder* deleted = top.findFolder("deleted items");
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->name(), "Deleted Items");
    EXPECT_EQ(&session.defaultStore(), &store);
    // A session holds one store, so a second creation is refused even with a different path and
    // format.
    EXPECT_EQ(errorOf([&] { session.createPstStore("b.pst", PstFormat::Ansi, "B"); }),
              StoreErrorCode::InvalidState);
    // Setting up the default folders is not a call.
    ASSERT_FALSE(session.log().calls().empty());
    EXPECT_EQ(session.log().calls()[0].operation, "session.createPstStore");
    EXPECT_EQ(session.log().calls()[0].args,
              (std::vector<std::string>{"out/Repaired.pst", "unicode", "Velmarq"}));
    EXPECT_EQ(session.log().countOf("folder.addFolder"), 0u);
}

// Uses a bare session in place of the fixture, because the fixture has already created its store.
TEST(FakeSession, NoStoreBeforeItIsCreated) {
    fake::FakeMailSession session;
    EXPECT_EQ(errorOf([&] { session.defaultStore(); }), StoreErrorCode::InvalidState);
    EXPECT_EQ(errorOf([&] { session.getMessageFromId({}, {}); }), StoreErrorCode::InvalidState);
}

TEST_F(FakeSessionTest, FoldersAreFoundIgnoringCaseAndMadeOncePerName) {
    IMailFolder& top = store.topFolder();
    IMailFolder& inbox = top.addFolder("Inbox", "IPF.Note");
    IMailFolder& again = top.addFolder("INBOX", "IPF.Note");
    // Addresses are compared, not contents: adding a name that exists in another case must return
    // the very same folder object.
    EXPECT_EQ(&inbox, &again);
    IMailFolder& tasks = inbox.addFolder("Tasks", "IPF.Task");
    EXPECT_EQ(tasks.containerClass(), "IPF.Task");
    EXPECT_EQ(top.findFolder("inbox")->findFolder("TASKS"), &tasks);
    EXPECT_EQ(top.findFolder("Outbox"), nullptr);
    // An empty name is refused outright, and the folder count at the end shows that it left
    // nothing behind.
    EXPECT_EQ(errorOf([&] { top.addFolder("", "IPF.Note"); }), StoreErrorCode::InvalidArgument);
    const FakeMailFolder* modelInbox = model.top().child("Inbox");
    ASSERT_NE(modelInbox, nullptr);
    EXPECT_EQ(modelInbox->folders().size(), 1u);
    EXPECT_EQ(modelInbox->child("Tasks")->path(), "Top of Personal Folders/Inbox/Tasks");
    EXPECT_EQ(model.top().folders().size(), 2u) << "Deleted Items and Inbox";
}

// The record is every call, in order, with its arguments and the object it was made on.
TEST_F(FakeSessionTest, RecordsEveryCallInOrder) {
    // A fresh log drops the calls the fixture made while creating the store, so the positions used
    // below start with this test's own first call.
    session.log() = {};
    IMailFolder& inbox = store.topFolder().addFolder("Inbox", "IPF.Note");
    auto item = inbox.addItem("IPM.Note");
    item->setField(0x0E070003, 1);
    item->set(ItemProperty::Subject, "Hi");
    item->recipients().add({"Ann", "ann@x.org", "SMTP", RecipientType::To});
    item->save();
    const EntryId id = item->entryId();
    (void)item->text(ItemProperty::Subject);
    session.finalize();

    // Reaching an object is logged as well as using it: adding one recipient gives
    // "item.recipients" and then "recipients.add". Reading text is logged as "item.get".
    EXPECT_EQ(
        operations(session.log()),
        (std::vector<std::string>{"store.topFolder", "folder.addFolder", "folder.addItem",
                                  "item.setField", "item.set", "item.recipients", "recipients.add",
                                  "item.save", "item.entryId", "item.get", "session.finalize"}));
    const auto& calls = session.log().calls();
    // The target is the object the call was made on and not its result, so adding "Inbox" is
    // logged against the top folder.
    EXPECT_EQ(calls[1].target, "folder Top of Personal Folders");
    EXPECT_EQ(calls[2].target, "folder Top of Personal Folders/Inbox");
    EXPECT_EQ(calls[2].args, std::vector<std::string>{"IPM.Note"});
    EXPECT_EQ(calls[3].target, "item 1");
    // Values are logged with their type, which lets a test tell the number 1 from the text "1".
    EXPECT_EQ(calls[3].args, (std::vector<std::string>{"0x0E070003", "i32 1"}));
    EXPECT_EQ(calls[4].args, (std::vector<std::string>{"Subject", "text \"Hi\""}));
    // The recipient type is logged as its number, so To appears as 1.
    EXPECT_EQ(calls[6].args, (std::vector<std::string>{"Ann", "ann@x.org", "SMTP", "1"}));
    EXPECT_EQ(session.log().callsOf("item.save").size(), 1u);
    EXPECT_NE(session.log().text().find("item 1: item.set(Subject, text \"Hi\")\n"),
              std::string::npos);
    EXPECT_FALSE(id.empty());
}

TEST_F(FakeSessionTest, FailsTheNthCallOfAnOperation) {
    auto item = newItem();
    // Only the second call fails; the third goes through again without any clearing.
    session.log().failNth("item.setField", 2);
    item->setField(PR_IMPORTANCE, 1);
    EXPECT_EQ(errorOf([&] { item->setField(PR_FLAG_STATUS, 2); }), StoreErrorCode::Injected);
    item->setField(PR_MESSAGE_FLAGS, 1);
    const auto calls = session.log().callsOf("item.setField");
    // A failed call is still recorded and marked as failed, so the log has three entries although
    // two properties were written.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].failed);
    EXPECT_TRUE(calls[1].failed);
    EXPECT_FALSE(calls[2].failed);
    EXPECT_TRUE(item->message().props.has(PR_IMPORTANCE));
    EXPECT_FALSE(item->message().props.has(PR_FLAG_STATUS)) << "a failed call changes nothing";
    EXPECT_TRUE(item->message().props.has(PR_MESSAGE_FLAGS));
}

// Two operations are set to fail at once, and clearing lifts the failures.
TEST_F(FakeSessionTest, FailsEveryCallOfAnOperationUntilCleared) {
    auto item = newItem();
    session.log().failEvery("item.save");
    session.log().failEvery("attachments.addEmbedded");
    EXPECT_EQ(errorOf([&] { item->save(); }), StoreErrorCode::Injected);
    EXPECT_EQ(errorOf([&] { item->save(); }), StoreErrorCode::Injected);
    EXPECT_EQ(errorOf([&] { item->attachments().addEmbedded(*newItem(), "x"); }),
              StoreErrorCode::Injected);
    EXPECT_TRUE(model.top().items().empty());
    EXPECT_TRUE(item->message().attachments.empty());
    // The failed saves left no trace, so the item still counts as never saved and has no entry id.
    EXPECT_EQ(errorOf([&] { item->entryId(); }), StoreErrorCode::NotSaved);
    session.log().clearFailures();
    // The same item object works again after its failures, with no need to build a new one.
    item->save();
    EXPECT_EQ(model.top().items().size(), 1u);
}

// A planted failure may stand for the output file failing at that call.
TEST_F(FakeSessionTest, PlantedFailuresCarryTheirCode) {
    auto item = newItem();
    // The first save must succeed so that the second, which carries the output code, is the one
    // that fails.
    session.log().failNth("item.save", 2, StoreErrorCode::OutputFile);
    session.log().failEvery("attachments.addBytes", StoreErrorCode::OutputSizeLimit);
    item->save();
    EXPECT_EQ(errorOf([&] { item->save(); }), StoreErrorCode::OutputFile);
    EXPECT_EQ(errorOf([&] { item->attachments().addBytes(Bytes{1}, "a"); }),
              StoreErrorCode::OutputSizeLimit);
    EXPECT_TRUE(item->message().attachments.empty()) << "a failed call changes nothing";
    EXPECT_TRUE(session.log().callsOf("item.save")[1].failed);
}

// Attachments by value are recorded by size and name; the saved message keeps every byte.
TEST_F(FakeSessionTest, AttachmentsFromBytesAreRecordedAndKept) {
    // The sizes cover an empty attachment, a single byte and a large one: 20 shifted left by 20 is
    // 20971520 bytes, the figure expected in the log.
    const std::pair<std::size_t, const char*> parts[] = {
        {0, "empty.txt"}, {1, "one.bin"}, {20u << 20, "twenty.bin"}};
    auto item = newItem();
    std::vector<Bytes> given;
    for (const auto& [size, name] : parts) {
        // The remainder keeps the fill value within one byte and makes it differ between the
        // parts: 0 for the empty one, 1 for the single byte and 219 for the large one.
        given.emplace_back(size, static_cast<std::uint8_t>(size % 251));
        item->attachments().addBytes(given.back(), name).save();
    }
    item->save();
    std::vector<std::vector<std::string>> recorded;
    for (const auto& call : session.log().callsOf("attachments.addBytes"))
        recorded.push_back(call.args);
    EXPECT_EQ(recorded, (std::vector<std::vector<std::string>>{
                            {"0", "empty.txt"}, {"1", "one.bin"}, {"20971520", "twenty.bin"}}));
    ASSERT_EQ(model.top().items().size(), 1u);
    const auto& attachments = model.top().items()[0].message.attachments;
    ASSERT_EQ(attachments.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Compared inside EXPECT_TRUE, so a mismatch reports the index instead of the contents.
        EXPECT_TRUE(std::get<SharedBytes>(attachments[i].data) == SharedBytes(given[i])) << i;
        EXPECT_EQ(attachments[i].props.text(PR_ATTACH_LONG_FILENAME), parts[i].second);
    }
}

// The option must be given when the session is made, since the store's default folders are set up
// during createPstStore.
TEST(FakeSession, AStoreWithoutDeletedItemsOnRequest) {
    fake::FakeMailSession session({.withDeletedItems = false});
    IMailStore& store = session.createPstStore("x.pst", PstFormat::Unicode, "X");
    EXPECT_EQ(store.topFolder().findFolder("Deleted Items"), nullptr);
    EXPECT_TRUE(session.store()->top().folders().empty());
    // A store made as usual has one.
    fake::FakeMailSession usual;
    usual.createPstStore("y.pst", PstFormat::Unicode, "Y");
    EXPECT_NE(usual.store()->top().child("Deleted Items"), nullptr);
}

TEST_F(FakeSessionTest, SavedItemsHaveEntryIdsAndCanBeFetchedAndRemoved) {
    IMailFolder& inbox = store.topFolder().addFolder("Inbox", "IPF.Note");
    auto item = inbox.addItem("IPM.Note");
    item->set(ItemProperty::Subject, "First");
    item->save();
    // Changing and saving the same item object again must update the stored item. The later checks
    // find one item in the folder, with the second subject.
    item->set(ItemProperty::Subject, "Second");
    item->save();
    const EntryId id = item->entryId();
    const auto parsed = parseMessageEntryId(id);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->recordKey, model.recordKey());
    // The low five bits of a node id hold its type, so the mask drops the running index above
    // them.
    EXPECT_EQ(parsed->nid & 0x1F, 0x04u) << "a normal message's node id";
    // A reference into the live model, so the counts below follow later saves and removals without
    // another lookup.
    const FakeMailFolder& modelInbox = *model.top().child("Inbox");
    ASSERT_EQ(modelInbox.items().size(), 1u) << "a second save updates the same item";
    EXPECT_EQ(modelInbox.items()[0].message.props.text(PR_SUBJECT), "Second");

    auto other = inbox.addItem("IPM.Note");
    other->save();
    EXPECT_NE(other->entryId(), id);

    // The fetched item is a second handle on the same stored item: it has the last saved subject
    // and the same id.
    auto fetched = session.getMessageFromId(id, store.storeId());
    EXPECT_EQ(fetched->text(ItemProperty::Subject), "Second");
    EXPECT_EQ(fetched->entryId(), id);
    // The folder then holds just the other item, which is why the size is still 1. A second
    // removal finds nothing and reports NotFound.
    fetched->remove();
    EXPECT_EQ(modelInbox.items().size(), 1u);
    EXPECT_EQ(errorOf([&] { fetched->remove(); }), StoreErrorCode::NotFound);
    EXPECT_EQ(errorOf([&] { session.getMessageFromId(id, store.storeId()); }),
              StoreErrorCode::NotFound);
    // The item exists, but the store id does not match, and that alone is enough for NotFound.
    EXPECT_EQ(errorOf([&] {
                  session.getMessageFromId(other->entryId(), Bytes{1, 2});
              }),
              StoreErrorCode::NotFound);
    // An item that was never saved is not in the store, so there is nothing to remove.
    EXPECT_EQ(errorOf([&] { newItem()->remove(); }), StoreErrorCode::NotFound);
}

// The embedded-item hand-over of the writers: an item written to "Deleted Items", fetched by
// its entry id, attached to its parent and removed from "Deleted Items".
TEST_F(FakeSessionTest, EmbeddedHandOver) {
    IMailFolder& deleted = *store.topFolder().findFolder("Deleted Items");
    auto embedded = deleted.addItem("IPM.Contact");
    embedded->set(ItemProperty::Subject, "Ann Lee");
    // On a contact this field ends up as the display name of the message itself, which is checked
    // at the end apart from the attachment's own name.
    embedded->setClassField(0x6004004B, "Ann Lee");
    embedded->save();
    const EntryId pending = embedded->entryId();
    // The writer's handle is dropped on purpose: the saved item lives on in the store, and the
    // entry id is enough to get it back.
    embedded.reset();

    auto parent = store.topFolder().addFolder("Inbox", "IPF.Note").addItem("IPM.Note");
    auto fetched = session.getMessageFromId(pending, store.storeId());
    const std::string subject = fetched->text(ItemProperty::Subject);
    // The item is attached before it is removed. The attachment keeps its own content, so the
    // parent still has it once the folder copy is gone.
    parent->attachments().addEmbedded(*fetched, subject.empty() ? "Unknown" : subject);
    fetched->remove();
    parent->save();

    EXPECT_TRUE(model.top().child("Deleted Items")->items().empty());
    const auto& saved = model.top().child("Inbox")->items();
    ASSERT_EQ(saved.size(), 1u);
    const auto& attachment = saved[0].message.attachments.at(0);
    EXPECT_EQ(attachment.props.text(PR_DISPLAY_NAME), "Ann Lee");
    EXPECT_EQ(std::get<EmbeddedMessage>(attachment.data).message().props.text(PR_DISPLAY_NAME),
              "Ann Lee");
    // Items are numbered in the order their objects are made: the embedded one is 1, the parent 2
    // and the fetched one 3, although 1 and 3 are the same stored message.
    EXPECT_EQ(session.log().callsOf("attachments.addEmbedded")[0].args,
              (std::vector<std::string>{"item 3", "Ann Lee"}));
}

// Items made from an MSG path live outside the store: saving files them under that path, while
// saveAs records a copy with the chosen format.
TEST_F(FakeSessionTest, MsgFileItemsAndSaveAs) {
    auto item = session.createMessageFromMsgFile("export/Hello.msg");
    item->set(ItemProperty::Subject, "Hello");
    item->save();
    item->saveAs("export/Hello.eml", SaveAsFormat::Eml);
    ASSERT_EQ(session.msgFiles().size(), 1u);
    EXPECT_EQ(session.msgFiles().at("export/Hello.msg").props.text(PR_SUBJECT), "Hello");
    ASSERT_EQ(session.savedAs().size(), 1u);
    EXPECT_EQ(session.savedAs()[0].format, SaveAsFormat::Eml);
    EXPECT_EQ(session.savedAs()[0].message.props.text(PR_SUBJECT), "Hello");
    EXPECT_EQ(session.log().callsOf("item.saveAs")[0].args,
              (std::vector<std::string>{"export/Hello.eml", "eml"}));
    // Even a saved MSG-file item has no entry id, since ids belong to items in the store.
    EXPECT_EQ(errorOf([&] { item->entryId(); }), StoreErrorCode::NotSaved);
    // Removal works here, though, and drops the entry that the save made under the path.
    item->remove();
    EXPECT_TRUE(session.msgFiles().empty());
    // Named properties of MSG-file items are numbered apart from the store's.
    EXPECT_EQ(item->namedPropertyTag(NamedPropKey::lid(PSETID_Common, 0x8580)), 0x80000000u);
}

TEST_F(FakeSessionTest, FinalizeEndsTheSession) {
    auto item = newItem();
    session.finalize();
    EXPECT_TRUE(session.finalized());
    // Objects obtained before the end are refused as well, so holding on to an item does not get
    // around finalize.
    EXPECT_EQ(errorOf([&] { item->save(); }), StoreErrorCode::InvalidState);
    EXPECT_EQ(errorOf([&] { store.topFolder(); }), StoreErrorCode::InvalidState);
    EXPECT_EQ(errorOf([&] { session.finalize(); }), StoreErrorCode::InvalidState);
    // The refused second call is not recorded, unlike a planted failure, which does appear in the
    // log.
    EXPECT_EQ(session.log().countOf("session.finalize"), 1u);
}

// A finalize that fails still closes the session, so it cannot be tried again and later calls get
// InvalidState.
TEST(FakeSession, AFailedFinalizeIsReportedAndEndsTheSessionToo) {
    fake::FakeMailSession session;
    session.createPstStore("x.pst", PstFormat::Unicode, "X");
    session.log().failNth("session.finalize", 1);
    EXPECT_EQ(errorOf([&] { session.finalize(); }), StoreErrorCode::Injected);
    EXPECT_TRUE(session.finalized());
    EXPECT_EQ(errorOf([&] { session.defaultStore(); }), StoreErrorCode::InvalidState);
}

}  // namespace
}  // namespace velmarq::store::test
