// A real frame that has scanned a file, ready to save what it found: the checks always pass, the
// save's clock is fixed and the destination is a private folder.
#pragma once

#include <QAction>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/filing/folder_tree.h"
#include "app/filing/item_summary_record.h"
#include "app/save/save_housekeeping.h"
#include "app/shell/traverse_pst_file.h"
#include "tests/app/jobs/gated_engine_sink.h"
#include "tests/app/scan/selection_scan.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temp_dir.h"

namespace velmarq::testing {

class SaveScanFixture : public MainFrameTest {
  public:
    // Scans `file` through "Select Outlook Mailbox" and leaves the destination in out().
    void ScanFile(const std::filesystem::path& file) {
        // The save's reports pass the gate once it is armed; the scan's never do.
        wrapEngineSink = [this](std::shared_ptr<engine::EngineSink> inner) {
            if (!m_saveGate)
                return inner;
            return std::shared_ptr<engine::EngineSink>(
                std::make_shared<GatedEngineSink>(m_saveGate, std::move(inner)));
        };
        ScanFileChecking(file, m_checks);
    }

    // The same with the save's checks given and the frame's seams as the test left them.
    void ScanFileChecking(const std::filesystem::path& file, app::ISaveHousekeeping& checks) {
        saveHousekeeping = &checks;
        saveClock = [] {
            return engine::SaveStartTime{
                .day = 13, .month = 12, .year = 2026, .hour = 7, .minute = 8, .second = 9};
        };
        Make();
        ScanThroughSelection(*this, file);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(state().m_bEnableSave);
        state().m_strOutputPath = out.path() / "chosen.pst";
        asked = messages.scripted.asked().size();
    }

    // Holds the next save jobs at their reports' call `n` until the gate is released.
    std::shared_ptr<JobGate> HoldSaveAt(std::size_t n) {
        m_saveGate = std::make_shared<JobGate>(n);
        return m_saveGate;
    }

    void Save() {
        frame->OnSaveRepairedFile();
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    }

    app::IFolderTree& tree() { return *const_cast<app::IFolderTree*>(frame->folderTree()); }

    // The tree item of the first folder of that name.
    engine::TreeItem FolderItem(const std::string& name) {
        for (const auto& folder : state().folders())
            if (folder.name == name)
                return folder.hItem;
        ADD_FAILURE() << "no folder " << name;
        return 0;
    }

    // Checks the whole tree again after a save left it unchecked.
    void CheckAll() {
        if (tree().CheckStates().at(state().m_hTreeRoot) != app::kChecked)
            tree().ToggleCheck(state().m_hTreeRoot);
    }

    // The item of the first mail row filed, for a one-mail save.
    app::ItemSummaryRecord FirstMail() const {
        app::ItemSummaryRecord item;
        if (const app::MailItemSummary* row = FirstMailRow())
            item.nItemRef = row->nItemRef;
        else
            ADD_FAILURE() << "no mail row";
        return item;
    }

    // The texts of the messages shown since the scan (or since `asked` was last set).
    std::vector<QString> NewMessages() const {
        std::vector<QString> texts;
        const auto& all = messages.scripted.asked();
        for (std::size_t i = asked; i < all.size(); ++i)
            texts.push_back(all[i].text);
        return texts;
    }

    // Everything below `folder`, files and folders, sorted.
    static std::vector<std::filesystem::path> Tree(const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    test::TempDir out;
    std::size_t asked = 0;

  private:
    // Every check passes, in the Unicode layout.
    class PassingHousekeeping final : public app::ISaveHousekeeping {
      public:
        bool IsOutlookRunning() override { return false; }
        bool CheckOutlookVersion(app::RecoveryState& state) override {
            state.m_bUnicodeOutput = true;
            return true;
        }
        app::MapiLibraryCheck CheckMapiLibrary() override {
            return app::MapiLibraryCheck::Available;
        }
        void DeleteTempProfile(app::RecoveryState&) override {}
        void CloseRunningOutlook() override {}
    };

    PassingHousekeeping m_checks;
    std::shared_ptr<JobGate> m_saveGate;
};

}  // namespace velmarq::testing
