// The frame's side of the engine's reports: a worker's reports reach the frame's handlers on the
// GUI thread in the engine's order, in far fewer calls than reports.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/filing/frame_engine_sink.h"
#include "tests/support/gui_call_fixture.h"

namespace velmarq::app {
namespace {

using testing::ServeUntil;

// What the window would show at a moment: the folder text and the selected folder.
struct Shown {
    std::string status;
    engine::TreeItem selected = 0;
    bool operator==(const Shown&) const = default;
};

// Records every handler call on the GUI thread: the reports that each count (items, rows,
// counters, cleared lists) in order, and what is shown whenever a report that returns a value
// or ends the job arrives.
class RecordingHandlers final : public IEngineHandlers {
  public:
    engine::TreeItem OnResetFolderTree() override { return Sync("reset"), 1; }
    engine::TreeItem OnAddFolder(const engine::FolderAnnouncement& folder) override {
        Sync("add " + folder.folder.szName);
        return ++m_nextItem;
    }
    void OnSetFolderStatus(const engine::FolderStatusRecord& status) override {
        Check();
        m_shown.status = status.folderName.value_or("");
    }
    void OnSelectFolder(engine::TreeItem folder) override {
        Check();
        m_shown.selected = folder;
    }
    void OnClearScanList() override { Each("level"); }
    void OnMailItemFound(const engine::ItemRowRecord& row) override {
        Each("row " + *row.pszSubject);
    }
    void OnItemRepaired(const engine::ItemDoneRecord& item) override {
        Each("done " + *item.subject);
    }
    void OnSpecialItemFound(const engine::SpecialItemRowRecord& row) override {
        Each("special " + row.strItemText);
    }
    void OnItemCounted() override { Each("counters"); }
    void OnResetProgress() override { Sync("end"); }
    void OnShowMailItem(const engine::ItemContentRecord&) override {}
    void OnShowAppointment(const engine::AppointmentPreviewRecord&) override {}
    void OnShowTaskJournal(const engine::JournalTaskPreviewRecord&) override {}

    std::vector<std::string> each;                          // every counted report, in order
    std::vector<std::pair<std::string, Shown>> syncPoints;  // what was shown at each
    std::atomic<int> offGuiThread{0};

  private:
    void Check() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offGuiThread;
    }
    void Each(std::string what) {
        Check();
        each.push_back(std::move(what));
    }
    void Sync(std::string what) {
        Check();
        syncPoints.emplace_back(std::move(what), m_shown);
    }
    Shown m_shown;
    engine::TreeItem m_nextItem = 1;
};

// The engine's side: a load of folders of items, as the tree load reports them, with what the
// handlers must record.
struct Script {
    std::vector<std::string> each;
    std::vector<std::pair<std::string, Shown>> syncPoints;
};

Script RunLoad(engine::EngineSink& sink, int folders, int itemsPerFolder) {
    Script expected;
    Shown shown;
    const auto sync = [&](std::string what) { expected.syncPoints.emplace_back(what, shown); };
    sink.TreeLoadStart();
    sync("reset");
    for (int f = 0; f < folders; ++f) {
        engine::FolderAnnouncement folder;
        folder.folder.szName = "folder " + std::to_string(f);
        sync("add " + folder.folder.szName);
        const engine::TreeItem item = sink.AddFolderUnicode(folder);
        for (int i = 0; i < itemsPerFolder; ++i) {
            const std::string name = std::to_string(f) + "." + std::to_string(i);
            sink.FolderStatus({folder.folder.szName});
            sink.SelectFolder(item);
            shown = {folder.folder.szName, item};
            engine::ItemRowRecord row;
            row.pszSubject = name;
            engine::ItemDoneRecord done;
            done.subject = name;
            if (i % 3 == 0) {
                engine::SpecialItemRowRecord special;
                special.strItemText = name;
                sink.ItemDone(done);
                sink.SpecialItemRow(special);
                expected.each.insert(expected.each.end(), {"done " + name, "special " + name});
            } else {
                sink.MailItemDone(row);
                sink.ItemDone(done);
                expected.each.insert(expected.each.end(), {"row " + name, "done " + name});
            }
            sink.ItemCounters();
            expected.each.push_back("counters");
        }
        sink.FolderLevelDone();
        expected.each.push_back("level");
    }
    sink.FolderStatus({});
    shown.status = "";
    sync("end");
    sink.JobDone();
    return expected;
}

using FrameEngineSinkTest = testing::GuiCallFixture;

TEST_F(FrameEngineSinkTest, ALoadReachesTheHandlersInOrderInAFewCallsShowingTheSame) {
    constexpr int kFolders = 4;
    constexpr int kItemsPerFolder = 700;
    RecordingHandlers handlers;
    CFrameEngineSink sink(handlers);
    Script expected;
    std::atomic<bool> done{false};
    const std::uint64_t callsBefore = host->CallsServed();
    std::thread worker([&] {
        expected = RunLoad(sink, kFolders, kItemsPerFolder);
        done = true;
    });
    ASSERT_TRUE(ServeUntil([&] { return done.load(); }));
    worker.join();

    EXPECT_EQ(handlers.offGuiThread, 0);
    EXPECT_EQ(handlers.each, expected.each) << "every item, row and counter, in the engine's order";
    EXPECT_EQ(handlers.syncPoints, expected.syncPoints)
        << "the folder text and selection shown when the tree changes and at the end";
    const std::uint64_t calls = host->CallsServed() - callsBefore;
    constexpr std::uint64_t kItems = kFolders * kItemsPerFolder;
    EXPECT_LE(calls * 50, kItems) << calls << " calls handed to the GUI thread for " << kItems
                                  << " items";
}

// Holds the GUI thread in the handler of the first item until the worker has gathered all but the
// last item of the next batch, or a time-out that only guards against a hang.
class HoldingHandlers final : public IEngineHandlers {
  public:
    engine::TreeItem OnResetFolderTree() override { return 1; }
    engine::TreeItem OnAddFolder(const engine::FolderAnnouncement&) override { return 2; }
    void OnSetFolderStatus(const engine::FolderStatusRecord&) override {}
    void OnSelectFolder(engine::TreeItem) override {}
    void OnClearScanList() override {}
    void OnMailItemFound(const engine::ItemRowRecord&) override {}
    void OnItemRepaired(const engine::ItemDoneRecord& item) override {
        if (shown.empty()) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (reported < kEnough && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            reportedWhileTheFirstShowed = reported;
        }
        shown.push_back(*item.subject);
    }
    void OnSpecialItemFound(const engine::SpecialItemRowRecord&) override {}
    void OnItemCounted() override {}
    void OnResetProgress() override {}
    void OnShowMailItem(const engine::ItemContentRecord&) override {}
    void OnShowAppointment(const engine::AppointmentPreviewRecord&) override {}
    void OnShowTaskJournal(const engine::JournalTaskPreviewRecord&) override {}

    // The last item of the second batch hands it over, which waits for the first one.
    static constexpr int kEnough = 2 * static_cast<int>(CFrameEngineSink::kItemsPerBatch) - 1;
    std::atomic<int> reported{0};
    int reportedWhileTheFirstShowed = 0;
    std::vector<std::string> shown;
};

TEST_F(FrameEngineSinkTest, TheWorkerGathersTheNextBatchWhileTheGuiThreadShowsOne) {
    constexpr int kItems = 3 * static_cast<int>(CFrameEngineSink::kItemsPerBatch) + 7;
    HoldingHandlers handlers;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        CFrameEngineSink sink(handlers);
        sink.TreeLoadStart();
        for (int i = 0; i < kItems; ++i) {
            engine::ItemDoneRecord item;
            item.subject = std::to_string(i);
            sink.ItemDone(item);
            ++handlers.reported;
        }
        sink.JobDone();
        done = true;
    });
    ASSERT_TRUE(ServeUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_GE(handlers.reportedWhileTheFirstShowed, HoldingHandlers::kEnough)
        << "the worker waited for the first batch to be shown";
    ASSERT_EQ(handlers.shown.size(), static_cast<std::size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(handlers.shown[static_cast<std::size_t>(i)], std::to_string(i));
}

}  // namespace
}  // namespace velmarq::app
