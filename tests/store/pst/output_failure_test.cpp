// Failures of the output file through the object model: whatever refuses (a write anywhere, the
// flush, the rename, the ANSI layout's size limit, an exception of any kind from the output), the
// store reports an output failure, keeps no file at the final name nor a temporary file beside
// it, and takes nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <set>

#include "store/model/embedded_staging.h"
#include "store/pst/pst_session.h"
#include "tests/store/model/fake_store.h"
#include "tests/store/pst/sample_store.h"
#include "tests/support/failing_sink.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store::test {
namespace {

namespace fs = std::filesystem;
using velmarq::test::FailingSink;
using velmarq::test::TempDir;

// A session whose output fails the chosen call (nth 0: none), with the sink that counts calls.
struct FailingSession {
    FailingSink* sink = nullptr;
    std::unique_ptr<IMailSession> session;

    FailingSession(FailingSink::At at, std::size_t nth) {
        PstSessionOptions options;
        options.wrapOutput = [this, at, nth](std::unique_ptr<OutputSink> file) {
            auto failing = std::make_unique<FailingSink>(std::move(file), at, nth);
            sink = failing.get();
            return failing;
        };
        session = makePstMailSession(options);
    }
};

// What a store that lost its output still answers: an output failure for every save and for
// finalize, and nothing appears in the folder.
void expectNothingMore(IMailSession& session, const fs::path& folder) {
    IMailStore& store = session.defaultStore();
    EXPECT_EQ(errorOf([&] { store.topFolder().addItem("IPM.Note")->save(); }),
              StoreErrorCode::OutputFile);
    EXPECT_EQ(errorOf([&] { session.finalize(); }), StoreErrorCode::OutputFile);
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing at the final name, no temporary file";
}

// The n-th write to the file fails, for writes from the first to the last. The file is written
// behind the store, so the failure is told by a later call: finalize at the latest.
TEST(PstOutputFailure, ARefusedWriteAnywhereEndsTheStoreAndLeavesNoFile) {
    std::size_t writes = 0;
    {
        TempDir dir;
        FailingSession clean(FailingSink::At::Write, 0);
        // Large values: the writer hands its blocks to the file in runs of megabytes.
        buildSampleStore(*clean.session, dir.path() / "clean.pst", dir.path(), true, true);
        writes = clean.sink->calls[0];
    }
    ASSERT_GT(writes, 2u);
    for (const std::size_t nth : std::set<std::size_t>{1, 2, writes / 2, writes}) {
        SCOPED_TRACE("write " + std::to_string(nth) + " of " + std::to_string(writes));
        TempDir dir;
        const fs::path work = dir.path() / "work";
        const fs::path out = dir.path() / "out";
        fs::create_directory(work);
        fs::create_directory(out);
        FailingSession failing(FailingSink::At::Write, nth);
        bool building = true;
        EXPECT_EQ(errorOf([&] {
                      buildSampleStore(*failing.session, out / "Repaired.pst", work, false, true);
                      building = false;
                      failing.session->finalize();
                  }),
                  StoreErrorCode::OutputFile);
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_EQ(failing.sink->discards, 1u);
        // A failed finalize ends the session; before it, the store answers on.
        if (building)
            expectNothingMore(*failing.session, out);
    }
}

// The writer holds some tens of megabytes on their way to the file, on threads of its own, and
// reports a failure of the file by a later call; a body larger than all of it must meet the
// failure before its own save returns, however the threads are scheduled.
constexpr std::size_t kPastWhatTheWriterHolds = std::size_t{64} << 20;

// Staging never swallows an output failure: once the file is gone, attaching and discarding
// staged items report it, and what was not dealt with stays staged.
TEST(PstOutputFailure, StagingPassesOutputFailuresOn) {
    TempDir dir;
    FailingSession failing(FailingSink::At::Write, 1);
    IMailSession& session = *failing.session;
    IMailStore& store = session.createPstStore(dir.path() / "a.pst", PstFormat::Unicode, "A");
    IMailFolder& deleted = *store.topFolder().findFolder("Deleted Items");
    EmbeddedStaging staging;
    for (const EmbeddedStaging::ParentKey parent : {1u, 1u, 2u}) {
        auto item = deleted.addItem("IPM.Note");
        item->save();
        staging.stage(parent, {item->entryId(), 1});
    }
    ASSERT_EQ(failing.sink->calls[0], 0u) << "small items wait in the writer's buffer";
    auto big = store.topFolder().addItem("IPM.Note");
    big->set(ItemProperty::Body, std::string(kPastWhatTheWriterHolds, 'x'));
    ASSERT_EQ(errorOf([&] { big->save(); }), StoreErrorCode::OutputFile);

    auto parent = store.topFolder().addItem("IPM.Note");
    EXPECT_EQ(errorOf([&] { staging.attachTo(1, *parent, session, store.storeId()); }),
              StoreErrorCode::OutputFile);
    EXPECT_EQ(staging.pending(1), 2u);
    EXPECT_EQ(errorOf([&] { staging.discard(1, session, store.storeId()); }),
              StoreErrorCode::OutputFile);
    EXPECT_EQ(errorOf([&] { staging.discardAll(session, store.storeId()); }),
              StoreErrorCode::OutputFile);
    EXPECT_EQ(staging.pendingTotal(), 3u);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// An output that throws at its first write.
class ThrowingSink : public OutputSink {
  public:
    ThrowingSink(std::unique_ptr<OutputSink> inner, std::function<void()> thrower)
        : inner_(std::move(inner)), thrower_(std::move(thrower)) {}
    void writeAt(std::uint64_t, std::span<const std::uint8_t>) override { thrower_(); }
    void sync() override { inner_->sync(); }
    void commit() override { inner_->commit(); }
    void discard() noexcept override { inner_->discard(); }

  private:
    std::unique_ptr<OutputSink> inner_;
    std::function<void()> thrower_;
};

// However the output fails, the file is gone: an output failure, never a refused value (which
// would let the job go on into a store that takes nothing more).
TEST(PstOutputFailure, AnyExceptionOfTheOutputIsAnOutputFailure) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
    };
    const Case cases[] = {
        {"a refused write", [] { throw PstWriteError("refused", EIO); }},
        {"another exception", [] { throw std::runtime_error("device gone"); }},
        {"memory", [] { throw std::bad_alloc(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PstSessionOptions options;
        options.wrapOutput = [&](std::unique_ptr<OutputSink> file) {
            return std::make_unique<ThrowingSink>(std::move(file), c.thrower);
        };
        auto session = makePstMailSession(options);
        IMailStore& store = session->createPstStore(dir.path() / "a.pst", PstFormat::Unicode, "A");
        auto item = store.topFolder().addItem("IPM.Note");
        item->set(ItemProperty::Body, std::string(kPastWhatTheWriterHolds, 'x'));
        EXPECT_EQ(errorOf([&] { item->save(); }), StoreErrorCode::OutputFile);
        EXPECT_TRUE(fs::is_empty(dir.path()));
        expectNothingMore(*session, dir.path());
    }
}

// Counts how far the file reaches and keeps none of it, so that a store can reach sizes no test
// should write; the file it wraps is still made and removed.
class CountingSink : public OutputSink {
  public:
    explicit CountingSink(std::unique_ptr<OutputSink> file) : file_(std::move(file)) {}
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        end = std::max(end, offset + bytes.size());
    }
    void sync() override { file_->sync(); }
    void commit() override { file_->commit(); }
    void discard() noexcept override {
        ++discards;
        file_->discard();
    }

    std::uint64_t end = 0;
    std::size_t discards = 0;

  private:
    std::unique_ptr<OutputSink> file_;
};

// An ANSI store fills up with attachments of 20 MB: the save that would cross the 2 GB limit
// fails with its own code and names the limit, and the temporary file is removed at once.
TEST(PstOutputFailure, AnAnsiStoreStopsAtItsSizeLimitAndLeavesNoFile) {
    TempDir dir;
    CountingSink* counting = nullptr;
    PstSessionOptions options;
    options.cryptMethod = pst::NDB_CRYPT_NONE;
    options.recentMessagesHeld = 0;
    options.wrapOutput = [&](std::unique_ptr<OutputSink> file) {
        auto sink = std::make_unique<CountingSink>(std::move(file));
        counting = sink.get();
        return sink;
    };
    auto session = makePstMailSession(options);
    IMailStore& store = session->createPstStore(dir.path() / "big.pst", PstFormat::Ansi, "Big");
    ASSERT_EQ(dir.entries().size(), 1u) << "the temporary file";
    IMailFolder& inbox = store.topFolder().addFolder("Inbox", "IPF.Note");
    const Bytes part(20 << 20, 0x5A);
    std::optional<StoreError> failure;
    for (int i = 0; i < 200 && !failure; ++i) {
        auto item = inbox.addItem("IPM.Note");
        item->attachments().addBytes(part, "part.bin");
        try {
            item->save();
        } catch (const StoreError& e) {
            failure = e;
        }
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), StoreErrorCode::OutputSizeLimit);
    EXPECT_NE(std::string(failure->what()).find("2 GB"), std::string::npos) << failure->what();
    // Where the first free page map would go, which an ANSI file cannot describe.
    constexpr std::uint64_t kAnsiLimit = 0x7C004400;
    EXPECT_LE(counting->end, kAnsiLimit);
    EXPECT_GT(counting->end, kAnsiLimit - 2 * part.size()) << "the store filled up to its limit";
    EXPECT_EQ(counting->discards, 1u);
    EXPECT_TRUE(dir.entries().empty());
    expectNothingMore(*session, dir.path());
}

}  // namespace
}  // namespace velmarq::store::test
