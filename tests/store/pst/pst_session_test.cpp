// The PST session's own promises: a failure while finishing or saving is reported and leaves no
// file; entry ids find what was saved; removed items are gone; the session refuses work after
// it is finalized.
#include "store/pst/pst_session.h"

#include <gtest/gtest.h>

#include "store/model/embedded_staging.h"
#include "store/model/prop_tags.h"
#include "tests/store/model/fake_store.h"
#include "tests/store/pst/sample_store.h"
#include "tests/support/failing_sink.h"
#include "tests/support/pffexport.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store::test {
namespace {

namespace fs = std::filesystem;
using velmarq::test::FailingSink;
using velmarq::test::TempDir;

// Every way the disk can refuse while the store is finished: the file's last writes, its flush,
// its rename. Each is reported as a failure and leaves nothing behind.
TEST(PstSession, AFailureWhileFinalizingIsReportedAndLeavesNoFile) {
    struct Case {
        FailingSink::At at;
        std::size_t nth;
    };
    // A clean run counts the writes before and during finalize, so that the failing writes
    // below are finalize's own: its first and its last.
    std::size_t writesBefore = 0, writesAll = 0;
    {
        TempDir dir;
        FailingSink* counting = nullptr;
        PstSessionOptions options;
        options.wrapOutput = [&](std::unique_ptr<OutputSink> file) {
            auto sink = std::make_unique<FailingSink>(std::move(file), FailingSink::At::Write, 0);
            counting = sink.get();
            return sink;
        };
        auto session = makePstMailSession(options);
        buildSampleStore(*session, dir.path() / "clean.pst", dir.path(), false);
        writesBefore = counting->calls[0];
        session->finalize();
        writesAll = counting->calls[0];
    }
    ASSERT_GT(writesAll, writesBefore);
    const Case cases[] = {{FailingSink::At::Sync, 1},
                          {FailingSink::At::Commit, 1},
                          {FailingSink::At::Write, writesBefore + 1},
                          {FailingSink::At::Write, writesAll}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.at) * 100 + static_cast<int>(c.nth));
        TempDir dir;
        const fs::path work = dir.path() / "work";
        fs::create_directory(work);
        const fs::path out = dir.path() / "out";
        fs::create_directory(out);
        PstSessionOptions options;
        options.wrapOutput = [&](std::unique_ptr<OutputSink> file) {
            return std::make_unique<FailingSink>(std::move(file), c.at, c.nth);
        };
        auto session = makePstMailSession(options);
        buildSampleStore(*session, out / "Repaired.pst", work, false);
        EXPECT_EQ(errorOf([&] { session->finalize(); }), StoreErrorCode::OutputFile);
        EXPECT_TRUE(fs::is_empty(out)) << "nothing at the final name, no temporary file";
        EXPECT_EQ(errorOf([&] { session->finalize(); }), StoreErrorCode::InvalidState);
    }
}

TEST(PstSession, ARefusedWriteWhileSavingIsReportedAndTheStoreRefusesMore) {
    TempDir dir;
    PstSessionOptions options;
    options.wrapOutput = [&](std::unique_ptr<OutputSink> file) {
        return std::make_unique<FailingSink>(std::move(file), FailingSink::At::Write, 1);
    };
    auto session = makePstMailSession(options);
    IMailStore& store = session->createPstStore(dir.path() / "a.pst", PstFormat::Unicode, "A");
    auto item = store.topFolder().addItem("IPM.Note");
    // A body larger than the writer's buffer reaches the file at once.
    item->set(ItemProperty::Body, std::string(8 << 20, 'x'));
    EXPECT_EQ(errorOf([&] { item->save(); }), StoreErrorCode::OutputFile);
    EXPECT_EQ(dir.entries().size(), 0u);
    EXPECT_EQ(errorOf([&] { store.topFolder().addItem("IPM.Note")->save(); }),
              StoreErrorCode::OutputFile);
    EXPECT_EQ(errorOf([&] { session->finalize(); }), StoreErrorCode::OutputFile);
    EXPECT_EQ(dir.entries().size(), 0u);
}

TEST(PstSession, EntryIdsFindSavedItemsAndRemovedOnesAreGone) {
    TempDir dir;
    auto session = makePstMailSession();
    IMailStore& store = session->createPstStore(dir.path() / "a.pst", PstFormat::Unicode, "A");
    IMailFolder* deleted = store.topFolder().findFolder("DELETED ITEMS");
    ASSERT_NE(deleted, nullptr);
    auto item = deleted->addItem("IPM.Note");
    EXPECT_EQ(errorOf([&] { (void)item->entryId(); }), StoreErrorCode::NotSaved);
    item->set(ItemProperty::Subject, std::string("staged"));
    item->save();
    const EntryId id = item->entryId();
    auto fetched = session->getMessageFromId(id, store.storeId());
    EXPECT_EQ(fetched->text(ItemProperty::Subject), "staged");
    EXPECT_EQ(errorOf([&] {
                  (void)session->getMessageFromId(id, EntryId{1, 2, 3});
              }),
              StoreErrorCode::NotFound);
    fetched->remove();
    EXPECT_EQ(errorOf([&] { (void)session->getMessageFromId(id, store.storeId()); }),
              StoreErrorCode::NotFound);
    EXPECT_EQ(errorOf([&] { item->remove(); }), StoreErrorCode::NotFound);
    session->finalize();
    EXPECT_TRUE(fs::exists(dir.path() / "a.pst"));
    EXPECT_EQ(errorOf([&] { (void)store.topFolder().addItem("IPM.Note")->save(); }),
              StoreErrorCode::InvalidState);
}

// Items saved in "Deleted Items" come back by entry id until they are removed, however few other
// items the session holds: staging needs nothing else. Of the others only the most recent come
// back; older ones are found but no longer held.
TEST(PstSession, StagedItemsComeBackWhateverElseIsHeld) {
    for (const std::size_t held : {0u, 1u}) {
        SCOPED_TRACE(held);
        TempDir dir;
        PstSessionOptions options;
        options.recentMessagesHeld = held;
        auto session = makePstMailSession(options);
        IMailStore& store = session->createPstStore(dir.path() / "a.pst", PstFormat::Unicode, "A");
        IMailFolder& inbox = store.topFolder().addFolder("Inbox", "IPF.Note");
        IMailFolder& deleted = *store.topFolder().findFolder("Deleted Items");
        const auto fetch = [&](const EntryId& id) {
            return errorOf([&] { (void)session->getMessageFromId(id, store.storeId()); });
        };

        EmbeddedStaging staging;
        std::vector<EntryId> staged;
        for (const char* subject : {"first", "second", "third"}) {
            auto item = deleted.addItem("IPM.Note");
            item->set(ItemProperty::Subject, std::string(subject));
            item->save();
            item->save();  // saved again, still held
            staged.push_back(item->entryId());
            staging.stage(1, {staged.back(), 1});
            auto other = inbox.addItem("IPM.Note");  // each one pushes the older ones out
            other->save();
        }
        auto older = inbox.addItem("IPM.Note");
        older->save();
        auto latest = inbox.addItem("IPM.Note");
        latest->save();
        EXPECT_EQ(fetch(older->entryId()), StoreErrorCode::NotFound);
        EXPECT_EQ(fetch(latest->entryId()),
                  held == 0 ? std::optional(StoreErrorCode::NotFound) : std::nullopt);

        auto parent = inbox.addItem("IPM.Note");
        EXPECT_EQ(staging.attachTo(1, *parent, *session, store.storeId()), 3u);
        parent->save();
        std::vector<std::string> subjects;
        for (const auto& a : parent->message().attachments)
            subjects.push_back(std::get<EmbeddedMessage>(a.data).message().props.text(PR_SUBJECT));
        EXPECT_EQ(subjects, (std::vector<std::string>{"first", "second", "third"}));
        for (const EntryId& id : staged)
            EXPECT_EQ(fetch(id), StoreErrorCode::NotFound) << "removed from Deleted Items";
        session->finalize();
    }
}

TEST(PstSession, FoldersAreFoundWithoutRegardToCaseAndAddedOnce) {
    TempDir dir;
    auto session = makePstMailSession();
    IMailStore& store = session->createPstStore(dir.path() / "a.pst", PstFormat::Unicode, "A");
    IMailFolder& a = store.topFolder().addFolder("Projects", "IPF.Note");
    EXPECT_EQ(&store.topFolder().addFolder("PROJECTS", "IPF.Note"), &a);
    EXPECT_EQ(store.topFolder().findFolder("projects"), &a);
    EXPECT_EQ(a.containerClass(), "IPF.Note");
    EXPECT_EQ(store.topFolder().name(), "Top of Personal Folders");
    EXPECT_EQ(errorOf([&] { store.topFolder().addFolder("", "IPF.Note"); }),
              StoreErrorCode::InvalidArgument);
    EXPECT_EQ(
        errorOf([&] { session->createPstStore(dir.path() / "b.pst", PstFormat::Unicode, "B"); }),
        StoreErrorCode::InvalidState);
    session->finalize();
}

TEST(PstSession, AnExistingFileIsNeverReplaced) {
    TempDir dir;
    const auto path = dir.write("taken.pst", {1, 2, 3});
    auto session = makePstMailSession();
    EXPECT_EQ(errorOf([&] { session->createPstStore(path, PstFormat::Unicode, "A"); }),
              StoreErrorCode::OutputFile);
    EXPECT_EQ(errorOf([&] {
                  session->createPstStore(dir.path() / "no such folder" / "a.pst",
                                          PstFormat::Unicode, "A");
              }),
              StoreErrorCode::OutputFile);
    EXPECT_EQ(fs::file_size(path), 3u);
}

// A store whose items use no named property still has a name-to-id map that readers accept.
TEST(PstSession, AStoreWithoutNamedPropertiesOpensInOtherReaders) {
    TempDir dir;
    auto session = makePstMailSession();
    IMailStore& store = session->createPstStore(dir.path() / "plain.pst", PstFormat::Unicode, "P");
    auto item = store.topFolder().addItem("IPM.Note");
    item->set(ItemProperty::Subject, std::string("Plain"));
    item->save();
    session->finalize();
    EXPECT_TRUE(
        velmarq::test::runPffexport(dir.path() / "plain.pst", dir.path() / "out").succeeded);
}

}  // namespace
}  // namespace velmarq::store::test
