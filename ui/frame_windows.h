// The windows the frame shows, registered for it before it is made.
#pragma once

namespace velmarq::ui {

// Registers every window of this library with the frame's registry.
void RegisterFrameWindows();
// Only the item preview dialogs, for tests that make the frame with stand-in windows.
void RegisterPreviewDialogs();

}  // namespace velmarq::ui
