// The mail list as the frame fills it: the frame hands it a folder's rows, the fill asks it once
// per turn of the event loop to list more until it says none is left, and the first row is
// selected at the end.
#pragma once

#include <cstddef>
#include <functional>

#include "app/filing/recovered_folders.h"
#include "app/windows/window_registry.h"

namespace velmarq::app {

class IMailView {
  public:
    virtual ~IMailView() = default;
    // The rows to list next, from the first; the view reads them, it does not own them.
    virtual void SetPendingMailRows(const MailChain& rows) = 0;
    // Lists pending rows, about `batch` of them, calling `rowListed` after each row listed on its
    // own; false once none is left. A view may list more than `batch` at once, even every
    // pending row without a call of `rowListed`: a fill that lists everything in one step shows
    // no progress.
    virtual bool AddPendingMailRows(std::size_t batch, const std::function<void()>& rowListed) = 0;
    virtual void SelectFirstMailRow() = 0;
};

// The mail list behind a window of the splitter; null when the window is a stand-in.
inline IMailView* AsMailView(IFrameView* view) {
    return dynamic_cast<IMailView*>(view);
}

}  // namespace velmarq::app
