// An engine sink that passes every report on, and holds the job at the gate's call: put in front
// of a save's sink through the frame's sink wrapper, it stops a save at a chosen item.
#pragma once

#include <memory>

#include "engine/core/engine_sink.h"
#include "tests/support/job_gates.h"

namespace velmarq::testing {

class GatedEngineSink final : public engine::EngineSink {
  public:
    GatedEngineSink(std::shared_ptr<JobGate> gate, std::shared_ptr<engine::EngineSink> inner)
        : m_gate(std::move(gate)), m_inner(std::move(inner)) {}

    engine::TreeItem TreeLoadStart() override { return Pass().TreeLoadStart(); }
    engine::TreeItem AddFolderUnicode(const engine::FolderAnnouncement& f) override {
        return Pass().AddFolderUnicode(f);
    }
    engine::TreeItem AddFolderAnsi(const engine::FolderAnnouncement& f) override {
        return Pass().AddFolderAnsi(f);
    }
    void FolderStatus(const engine::FolderStatusRecord& s) override { Pass().FolderStatus(s); }
    void SelectFolder(engine::TreeItem f) override { Pass().SelectFolder(f); }
    void FolderLevelDone() override { Pass().FolderLevelDone(); }
    void ItemDone(const engine::ItemDoneRecord& i) override { Pass().ItemDone(i); }
    void SpecialItemRow(const engine::SpecialItemRowRecord& r) override {
        Pass().SpecialItemRow(r);
    }
    void MailItemDone(const engine::ItemRowRecord& r) override { Pass().MailItemDone(r); }
    void MailPreviewReady(const engine::ItemContentRecord& c) override {
        Pass().MailPreviewReady(c);
    }
    void AppointmentPreviewReady(const engine::AppointmentPreviewRecord& p) override {
        Pass().AppointmentPreviewReady(p);
    }
    void JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord& p) override {
        Pass().JournalTaskPreviewReady(p);
    }
    void ItemCounters() override { Pass().ItemCounters(); }
    void JobDone() override { Pass().JobDone(); }

  private:
    engine::EngineSink& Pass() {
        m_gate->Pass();
        return *m_inner;
    }

    std::shared_ptr<JobGate> m_gate;
    std::shared_ptr<engine::EngineSink> m_inner;
};

}  // namespace velmarq::testing
