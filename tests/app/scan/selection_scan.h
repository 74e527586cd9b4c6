// The user's way to a recovered mailbox in a frame test: "Select Outlook Mailbox", the file
// chosen and Start clicked, then the repair run to its end.
#pragma once

#include <QAction>
#include <QPushButton>

#include <filesystem>

#include "app/shell/traverse_pst_file.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/modal_driver.h"

namespace velmarq::testing {

// Made once the frame exists (MainFrameTest::Make); fails the test when the scan does not end.
inline void ScanThroughSelection(MainFrameTest& test, const std::filesystem::path& file) {
    test.chosenFile = QString::fromStdString(file.string());
    WhenModalShows([](QWidget* widget) {
        auto* dialog = qobject_cast<app::CTraversePstFile*>(widget);
        ASSERT_NE(dialog, nullptr);
        dialog->selectButton()->click();
        dialog->startButton()->click();
    });
    test.frame->command(32784)->trigger();
    ASSERT_TRUE(ProcessEventsUntil([&] { return test.frame->jobs().RunningCount() == 0; }));
}

}  // namespace velmarq::testing
