// The frame as a window under measurement calls it: a recovery state and a job runner, nothing
// loaded, saved or opened, and every message answered at once without showing it.
#pragma once

#include <QUrl>

#include <filesystem>

#include "app/common/app_settings.h"
#include "app/common/file_type_icons.h"
#include "app/common/message_service.h"
#include "app/common/start_stop_dlg.h"
#include "app/filing/recovery_state.h"
#include "app/jobs/job_runner.h"
#include "app/shell/velmarq_doc.h"
#include "app/windows/preview_opener.h"
#include "app/windows/view_frame.h"

namespace velmarq::bench {

class QuietMessages final : public app::IMessageService {
  public:
    int ask(const QString&, int, bool okOnly, bool, std::uint64_t, int) override {
        ++asked;
        return okOnly ? app::kAnswerNone : app::kAnswerNo;
    }
    void CloseQuestionsOf(std::uint64_t) override {}
    int asked = 0;
};

class BenchFrame final : public app::IViewFrame, public app::IPreviewOpener {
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

    QuietMessages& quietMessages() { return m_messages; }

  private:
    app::RecoveryState m_state;
    app::AppSettings m_settings;
    app::JobRunner m_jobs;
    app::FileTypeIcons m_icons;
    QuietMessages m_messages;
    app::CVelmarqDoc m_document;
};

}  // namespace velmarq::bench
