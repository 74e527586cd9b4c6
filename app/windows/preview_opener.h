// How the calendar, the task and journal views and the mail search open an item's preview: each
// call runs that item's dialog modally over the main window and returns once it is closed.
#pragma once

#include "app/filing/item_summary_record.h"
#include "engine/core/item_handle.h"

namespace velmarq::app {

class IPreviewOpener {
  public:
    virtual ~IPreviewOpener() = default;
    virtual void OpenAppointmentPreview(engine::ItemHandle item) = 0;
    virtual void OpenTaskJournalPreview(engine::ItemHandle item) = 0;
    // The mail a search hit names; a hit of another kind opens an empty dialog. Nothing opens
    // while a worker or the reading pane's load runs, whose mail would reach the dialog.
    virtual void OpenMessagePreview(const ItemSummaryRecord& hit) = 0;
};

}  // namespace velmarq::app
