// After the window's listing, saves every mail as files through the window's own save command, as
// a user would, and prints how long it took and the memory the program held: at the save's peak
// and once it has ended.
#pragma once

#include <filesystem>

#include "app/shell/main_frame.h"

namespace velmarq::bench {

struct WindowFileSave {
    int format = 0;  // engine::SAVE_ALL_MSG or engine::SAVE_ALL_EML
    std::filesystem::path folder;
};

// Whether the save ended and showed its result.
bool SaveFilesThroughWindow(app::CMainFrame& frame, const WindowFileSave& save);

}  // namespace velmarq::bench
