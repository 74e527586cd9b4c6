#include "ui/frame_windows.h"

#include "app/frame_splitter.h"
#include "app/frame_windows.h"
#include "ui/bi_splitter_wnd.h"
#include "ui/left_tree_ctrl.h"

namespace velmarq::ui {

void RegisterFrameWindows() {
    app::SetFrameSplitterFactory([] { return new CBiSplitterWnd; });
    app::CFrameWindowRegistry::instance().RegisterFolderTree(
        [](app::IFolderTreeHost& host) { return new CLeftTreeCtrl(host); });
}

}  // namespace velmarq::ui
