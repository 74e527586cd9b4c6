// The main frame as a view calls it in a benchmark: real state, settings and document, and
// nothing that loads, saves or opens.
#pragma once

#include "app/app_settings.h"
#include "app/file_type_icons.h"
#include "app/job_runner.h"
#include "app/message_service.h"
#include "app/preview_opener.h"
#include "app/recovery_state.h"
#include "app/velmarq_doc.h"
#include "app/view_frame.h"

namespace velmarq::bench {

class BenchViewFrame final : public app::IViewFrame, public app::IPreviewOpener {
  public:
    app::RecoveryState& state() override { return m_state; }
    app::AppSettings& settings() override { return m_settings; }
    void LoadSelectedItem(const app::MailItemSummary*) override {}
    void SaveSelectedItemAs(const app::ItemSummaryRecord*, engine::SaveFormat) override {}
    app::JobRunner& jobs() override { return m_jobs; }
    bool KeepShownAttachment(const std::filesystem::path&) override { return false; }
    const app::FileTypeIcons& fileTypeIcons() const override { return m_icons; }
    bool OpenUrl(const QUrl&) override { return false; }
    app::IMessageService& messages() override { return m_messages; }
    app::IFrameView* frameWindow(int) const override { return nullptr; }
    bool OnChangingActiveTab() const override { return false; }
    void OnChangeActiveTab(int) override {}
    app::IPreviewOpener& previews() override { return *this; }
    app::CVelmarqDoc* document() override { return &m_document; }
    void OpenAppointmentPreview(engine::ItemHandle) override {}
    void OpenTaskJournalPreview(engine::ItemHandle) override {}
    void OpenMessagePreview(const app::ItemSummaryRecord&) override {}

  private:
    app::RecoveryState m_state;
    app::AppSettings m_settings;
    app::JobRunner m_jobs;
    app::FileTypeIcons m_icons;
    app::MessageDialogService m_messages;
    app::CVelmarqDoc m_document;
};

}  // namespace velmarq::bench
