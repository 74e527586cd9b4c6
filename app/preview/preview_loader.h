// app/preview/ holds the loaders behind the preview dialogs.
//
// The loaders behind the preview dialogs: one item decoded again from the source file on a job of
// its own while its dialog stays responsive. The engine sends the item's record through the frame,
// which hands it to the dialog; the end callback always runs afterwards, on the GUI thread, with
// the job's outcome, also when the engine sent nothing.
#pragma once

#include <filesystem>
#include <functional>

#include "engine/core/item_handle.h"
#include "engine/preview/item_preview_job.h"
#include "engine/save/selected_mail.h"

namespace velmarq::app {

class IPreviewLoader {
  public:
    virtual ~IPreviewLoader() = default;
    using ItemPreviewEnd = std::function<void(const engine::ItemPreviewResult&)>;
    using MailPreviewEnd = std::function<void(const engine::SelectedMailResult&)>;
    // An appointment, task or journal entry for the calendar or task and journal dialog. False
    // when it cannot start (one runs already); `ended` is then never called.
    virtual bool StartPreviewTasksJournalThread(engine::ItemHandle item, ItemPreviewEnd ended) = 0;
    // A found mail for the message dialog. False when it cannot start: one runs already, or a
    // worker or the reading pane's load runs, whose mail would reach the dialog.
    virtual bool StartPreviewSearchedItemThread(engine::ItemHandle item, MailPreviewEnd ended) = 0;
    // Marks a preview's attachment file as handed to another program: it stays until exit.
    virtual bool KeepPreviewAttachment(const std::filesystem::path& file) = 0;
};

}  // namespace velmarq::app
