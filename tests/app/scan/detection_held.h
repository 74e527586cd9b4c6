// The selection dialog's Start with the detection of the chosen file's layout held at a gate, so
// that a test can look at or act on the detection window while it is shown.
#pragma once

#include <QAction>
#include <QPushButton>

#include <functional>

#include "app/scan/detect_file_dlg.h"
#include "app/shell/main_frame.h"
#include "app/shell/traverse_pst_file.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/job_gates.h"
#include "tests/support/modal_driver.h"

namespace velmarq::testing {

// Opens the selection dialog from the frame, takes the chosen file and presses Start. Once the
// detection window shows and its job is held at `gate`, `whileHeld` runs; the window is then
// closed (which asks 107) and the job let go. `afterStart` runs when Start has returned, before
// the selection dialog is closed.
inline void DuringHeldDetection(
    app::CMainFrame& frame, JobGate& gate,
    const std::function<void(app::CTraversePstFile& dialog, QWidget& detection)>& whileHeld,
    const std::function<void(app::CTraversePstFile& dialog)>& afterStart = {}) {
    WhenModalShows([&](QWidget* widget) {
        auto* dialog = qobject_cast<app::CTraversePstFile*>(widget);
        ASSERT_NE(dialog, nullptr);
        dialog->selectButton()->click();
        WhenModalShows(
            [&](QWidget* detection) {
                ASSERT_NE(qobject_cast<app::CDetectFile*>(detection), nullptr);
                ASSERT_TRUE(ProcessEventsUntil([&] { return gate.IsHeld(); }));
                whileHeld(*dialog, *detection);
                detection->close();
                gate.Release();
            },
            dialog);
        dialog->startButton()->click();
        if (afterStart)
            afterStart(*dialog);
        dialog->close();
    });
    frame.command(32784)->trigger();
}

}  // namespace velmarq::testing
