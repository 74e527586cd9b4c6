// The list of the items being loaded, as the frame fills it: one row per item the engine reports,
// emptied after each folder, at the end of a scan and at a reset, so that it shows the items of
// the folder being loaded.
#pragma once

#include "app/windows/window_registry.h"
#include "engine/core/engine_records.h"

namespace velmarq::app {

class IScanList {
  public:
    virtual ~IScanList() = default;
    // Lists the item; the list copies the texts it shows.
    virtual void AddScanListRow(const engine::ItemRowRecord& record) = 0;
    // Removes every row.
    virtual void ClearScanList() = 0;
};

// The scan list behind a window of the splitter; null when the window is not one (a stand-in).
inline IScanList* AsScanList(IFrameView* view) {
    return dynamic_cast<IScanList*>(view);
}

}  // namespace velmarq::app
