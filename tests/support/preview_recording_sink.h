// An engine sink that hands every report on to the frame's sink and keeps a copy of each preview
// record (and, when asked, of each row of another kind), so that a test can hold what the window
// shows against what the engine sent.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/engine_sink.h"

namespace velmarq::testing {

class PreviewRecordingSink final : public engine::EngineSink {
  public:
    using Records = std::vector<engine::ItemContentRecord>;
    using Appointments = std::vector<engine::AppointmentPreviewRecord>;
    using TasksJournal = std::vector<engine::JournalTaskPreviewRecord>;
    using SpecialRows = std::vector<engine::SpecialItemRowRecord>;

    // A null list keeps nothing of its kind.
    PreviewRecordingSink(std::shared_ptr<engine::EngineSink> inner,
                         std::shared_ptr<Records> records,
                         std::shared_ptr<Appointments> appointments = {},
                         std::shared_ptr<TasksJournal> tasksJournal = {},
                         std::shared_ptr<SpecialRows> specialRows = {})
        : m_inner(std::move(inner)),
          m_records(std::move(records)),
          m_appointments(std::move(appointments)),
          m_tasksJournal(std::move(tasksJournal)),
          m_specialRows(std::move(specialRows)) {}

    engine::TreeItem TreeLoadStart() override { return m_inner->TreeLoadStart(); }
    engine::TreeItem AddFolderUnicode(const engine::FolderAnnouncement& folder) override {
        return m_inner->AddFolderUnicode(folder);
    }
    engine::TreeItem AddFolderAnsi(const engine::FolderAnnouncement& folder) override {
        return m_inner->AddFolderAnsi(folder);
    }
    void FolderStatus(const engine::FolderStatusRecord& status) override {
        m_inner->FolderStatus(status);
    }
    void SelectFolder(engine::TreeItem folder) override { m_inner->SelectFolder(folder); }
    void FolderLevelDone() override { m_inner->FolderLevelDone(); }
    void ItemDone(const engine::ItemDoneRecord& item) override { m_inner->ItemDone(item); }
    void SpecialItemRow(const engine::SpecialItemRowRecord& row) override {
        Keep(m_specialRows, row);
        m_inner->SpecialItemRow(row);
    }
    void MailItemDone(const engine::ItemRowRecord& row) override { m_inner->MailItemDone(row); }
    void MailPreviewReady(const engine::ItemContentRecord& content) override {
        Keep(m_records, content);
        m_inner->MailPreviewReady(content);
    }
    void AppointmentPreviewReady(const engine::AppointmentPreviewRecord& preview) override {
        Keep(m_appointments, preview);
        m_inner->AppointmentPreviewReady(preview);
    }
    void JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord& preview) override {
        Keep(m_tasksJournal, preview);
        m_inner->JournalTaskPreviewReady(preview);
    }
    void ItemCounters() override { m_inner->ItemCounters(); }
    void JobDone() override { m_inner->JobDone(); }

  private:
    // The copy is taken on the job's thread; the test reads it after the job's end.
    template <class List, class Record>
    void Keep(const std::shared_ptr<List>& list, const Record& record) {
        if (!list)
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        list->push_back(record);
    }

    std::shared_ptr<engine::EngineSink> m_inner;
    std::shared_ptr<Records> m_records;
    std::shared_ptr<Appointments> m_appointments;
    std::shared_ptr<TasksJournal> m_tasksJournal;
    std::shared_ptr<SpecialRows> m_specialRows;
    std::mutex m_mutex;
};

}  // namespace velmarq::testing
