// A recording stand-in of the main frame as the views and the navigation pane call it: a real
// recovery state, job runner and message script, and a log of every other call.
#pragma once

#include <QUrl>

#include <filesystem>
#include <string>
#include <vector>

#include "app/common/app_settings.h"
#include "app/common/file_type_icons.h"
#include "app/filing/recovery_state.h"
#include "app/jobs/job_runner.h"
#include "app/shell/velmarq_doc.h"
#include "app/windows/preview_opener.h"
#include "app/windows/view_frame.h"
#include "app/windows/window_registry.h"
#include "tests/support/scripted_message_service.h"

namespace velmarq::testing {

// Records the previews a view asks for; opens nothing.
class RecordingPreviewOpener final : public app::IPreviewOpener {
  public:
    void OpenAppointmentPreview(engine::ItemHandle item) override { appointments.push_back(item); }
    void OpenTaskJournalPreview(engine::ItemHandle item) override { tasksJournal.push_back(item); }
    void OpenMessagePreview(const app::ItemSummaryRecord& hit) override { messages.push_back(hit); }

    std::vector<engine::ItemHandle> appointments;
    std::vector<engine::ItemHandle> tasksJournal;
    std::vector<app::ItemSummaryRecord> messages;
};

class FakeViewFrame final : public app::IViewFrame {
  public:
    app::RecoveryState& state() override { return recovery; }
    app::AppSettings& settings() override { return values; }
    void LoadSelectedItem(const app::MailItemSummary* row) override { loaded.push_back(row); }
    void SaveSelectedItemAs(const app::ItemSummaryRecord* item,
                            engine::SaveFormat format) override {
        saved.push_back({item ? item->nItemRef : engine::ItemHandle{}, format});
    }
    app::JobRunner& jobs() override { return runner; }
    bool KeepShownAttachment(const std::filesystem::path& file) override {
        kept.push_back(file);
        return keepAnswer;
    }
    const app::FileTypeIcons& fileTypeIcons() const override { return icons; }
    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    app::IMessageService& messages() override { return messageScript; }
    app::IFrameView* frameWindow(int id) const override {
        return id >= 0 && id < app::kFrameWindowCount ? windows[static_cast<std::size_t>(id)]
                                                      : nullptr;
    }
    bool OnChangingActiveTab() const override {
        ++changingAsked;
        return refuseTabChange;
    }
    void OnChangeActiveTab(int tabId) override { tabChanges.push_back(tabId); }
    app::IPreviewOpener& previews() override { return opener; }
    app::CVelmarqDoc* document() override { return &doc; }
    void ApplyPlannerOptions() override { ++optionsApplied; }
    void OnCalendarChanged() override { ++calendarChanges; }

    struct Saved {
        engine::ItemHandle item;
        engine::SaveFormat format;
    };

    app::RecoveryState recovery;
    app::AppSettings values;  // never read from or written to a file here
    app::JobRunner runner;
    app::FileTypeIcons icons;
    ScriptedMessageService messageScript;
    RecordingPreviewOpener opener;
    app::CVelmarqDoc doc;
    int optionsApplied = 0;
    int calendarChanges = 0;
    std::array<app::IFrameView*, app::kFrameWindowCount> windows{};
    bool refuseTabChange = false;
    bool keepAnswer = true;
    mutable int changingAsked = 0;
    std::vector<const app::MailItemSummary*> loaded;
    std::vector<Saved> saved;
    std::vector<std::filesystem::path> kept;
    std::vector<QUrl> opened;
    std::vector<int> tabChanges;
};

}  // namespace velmarq::testing
