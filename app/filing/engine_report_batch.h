// The engine's reports that return nothing, gathered on the worker so that many of them cross to
// the GUI thread in one call. They are handed over in the order they came; of the reports that
// only set what the status bar or the tree's selection shows, the last one of a batch stands for
// the ones before it.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/filing/frame_engine_sink.h"

namespace velmarq::app {

class EngineReportBatch {
  public:
    void FolderStatus(const engine::FolderStatusRecord& status);
    void SelectFolder(engine::TreeItem folder);
    void FolderLevelDone();
    void ItemDone(const engine::ItemDoneRecord& item);
    void SpecialItemRow(const engine::SpecialItemRowRecord& row);
    void MailItemDone(const engine::ItemRowRecord& row);
    void ItemCounters();

    bool empty() const { return m_reports.empty(); }
    // Items reported done since the batch began.
    std::size_t items() const { return m_items; }

    // On the GUI thread: runs the reports' handlers in order.
    void HandOver(IEngineHandlers& handlers) const;
    void Clear();

  private:
    struct SelectReport {
        engine::TreeItem folder;
    };
    struct LevelDoneReport {};
    struct CountersReport {};
    // monostate: a report a later one of the batch stands for.
    using Report =
        std::variant<std::monostate, engine::FolderStatusRecord, SelectReport, LevelDoneReport,
                     engine::ItemDoneRecord, engine::SpecialItemRowRecord, engine::ItemRowRecord,
                     CountersReport>;

    std::vector<Report> m_reports;
    std::size_t m_items = 0;
    std::size_t m_lastStatus = kNone;
    // Selecting a folder again makes the earlier selection of it idle: expanding to a folder
    // twice shows what once does, and the last selection is the one that stays.
    std::unordered_map<engine::TreeItem, std::size_t> m_lastSelection;

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
};

}  // namespace velmarq::app
