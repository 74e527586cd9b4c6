#include "ui/frame_windows.h"

namespace velmarq::ui {

void RegisterFrameWindows() {
    // Nothing is registered yet: the frame shows its plain stand-ins.
}

}  // namespace velmarq::ui
