#include "ui/frame_windows.h"

#include "app/frame_splitter.h"
#include "ui/bi_splitter_wnd.h"

namespace velmarq::ui {

void RegisterFrameWindows() {
    app::SetFrameSplitterFactory([] { return new CBiSplitterWnd; });
}

}  // namespace velmarq::ui
