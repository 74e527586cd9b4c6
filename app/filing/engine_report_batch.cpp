/*
 * Gathers engine reports as variants in one vector and later replays them in order against the
 * frame's handlers. A superseded report is blanked in place rather than erased, so the indices
 * held in m_lastStatus and m_lastSelection stay right until Clear, which resets them together with
 * the vector. HandOver leaves the batch as it is; emptying it takes a separate call.
 */
#include "app/filing/engine_report_batch.h"

namespace velmarq::app {

void EngineReportBatch::FolderStatus(const engine::FolderStatusRecord& status) {
    // The status bar shows one folder text: the last one stands for the batch.
    if (m_lastStatus != kNone)
        m_reports[m_lastStatus] = std::monostate{};
    m_lastStatus = m_reports.size();
    m_reports.emplace_back(status);
}

void EngineReportBatch::SelectFolder(engine::TreeItem folder) {
    // try_emplace leaves an existing entry alone, so `earlier` still gives the old slot. Selecting
    // A, B, A fills slots 0, 1 and 2; slot 0 is blanked and the handlers see B, then A.
    const auto [earlier, first] = m_lastSelection.try_emplace(folder, m_reports.size());
    if (!first) {
        m_reports[earlier->second] = std::monostate{};
        earlier->second = m_reports.size();
    }
    m_reports.emplace_back(SelectReport{folder});
}

void EngineReportBatch::FolderLevelDone() {
    m_reports.emplace_back(LevelDoneReport{});
}

void EngineReportBatch::ItemDone(const engine::ItemDoneRecord& item) {
    m_reports.emplace_back(item);
    // Only these reports raise the count, so a batch can hold more reports than the sink's limit
    // of 256 items.
    ++m_items;
}

void EngineReportBatch::SpecialItemRow(const engine::SpecialItemRowRecord& row) {
    m_reports.emplace_back(row);
}

void EngineReportBatch::MailItemDone(const engine::ItemRowRecord& row) {
    m_reports.emplace_back(row);
}

void EngineReportBatch::ItemCounters() {
    m_reports.emplace_back(CountersReport{});
}

void EngineReportBatch::HandOver(IEngineHandlers& handlers) const {
    struct Run {
        IEngineHandlers& h;
        void operator()(std::monostate) const {}
        void operator()(const engine::FolderStatusRecord& r) const { h.OnSetFolderStatus(r); }
        void operator()(const SelectReport& r) const { h.OnSelectFolder(r.folder); }
        void operator()(LevelDoneReport) const { h.OnClearScanList(); }
        void operator()(const engine::ItemDoneRecord& r) const { h.OnItemRepaired(r); }
        void operator()(const engine::SpecialItemRowRecord& r) const { h.OnSpecialItemFound(r); }
        void operator()(const engine::ItemRowRecord& r) const { h.OnMailItemFound(r); }
        void operator()(CountersReport) const { h.OnItemCounted(); }
    };
    for (const Report& report : m_reports)
        std::visit(Run{handlers}, report);
}

void EngineReportBatch::Clear() {
    m_reports.clear();
    m_items = 0;
    m_lastStatus = kNone;
    m_lastSelection.clear();
}

}  // namespace velmarq::app
