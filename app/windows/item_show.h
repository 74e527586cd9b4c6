// A window that shows one recovered item: the reading pane and the preview dialogs. The frame
// forwards the engine's preview records to them; a record is valid for the call only.
#pragma once

#include "engine/core/engine_records.h"
#include "engine/core/preview_records.h"

class QWidget;

namespace velmarq::app {

class IItemShow {
  public:
    virtual ~IItemShow() = default;
    virtual void ShowMailItem(const engine::ItemContentRecord& content) = 0;
    virtual void ShowAppointment(const engine::AppointmentPreviewRecord& preview) = 0;
    virtual void ShowTaskJournal(const engine::JournalTaskPreviewRecord& preview) = 0;
    // Forgets the item shown.
    virtual void ClearItem() = 0;
};

// The window as an item show; null when it is gone or shows no items.
IItemShow* ItemShowOf(QWidget* window);

}  // namespace velmarq::app
