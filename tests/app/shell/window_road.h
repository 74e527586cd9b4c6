// The main frame with the real folder tree, scan list and splitter, driven as a user would: the
// open command, the file, Start, and the "Advance Scan" answered Yes; then what the window shows,
// read back from its tree and its log.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/log/log_report.h"
#include "app/shell/traverse_pst_file.h"
#include "tests/app/shell/main_frame_fixture.h"

namespace velmarq::testing {

// One folder of the tree below its root: its names from the top folder down joined by "/", the
// count shown after its name (0 when none is shown).
struct TreeFolder {
    std::string path;
    std::uint64_t count = 0;
};

struct TreeSnapshot {
    bool hasRoot = false;
    std::vector<TreeFolder> folders;  // in the tree's order, depth first
};

class WindowRoadFixture : public MainFrameTest {
  public:
    void SetUp() override;

    // Opens the selection dialog, takes the file, presses Start and runs `started` on the dialog
    // (the scan may be running); returns once the dialog has closed, false if Start was not
    // reached.
    bool OpenAndStart(const std::filesystem::path& file,
                      const std::function<void(app::CTraversePstFile&)>& started = {});
    // Waits until no job runs; false when the window did not come back to rest.
    bool WaitUntilRested();
    // Both: the scan and the repair of the file.
    bool OpenAndScan(const std::filesystem::path& file);
    // "Advance Scan" answered Yes, and the wait until the window rests again.
    bool AdvanceScan();
    // Waits until no job runs and what a job's end queued has run too (the mail list's first
    // row, selected after its fill, starts another job).
    bool Settle();
    // Runs the event loop until `done`, for at most two minutes.
    static bool WaitFor(const std::function<bool()>& done);

    TreeSnapshot ReadTree() const;
    // The log's rows of repaired items, folder rows left out.
    static std::vector<app::Loginfo> LoggedItems();
    // The log begins with its start block and ends with its end block.
    static void ExpectLogBlocks();
    std::vector<QString> AskedTexts() const;
};

// Saves a picture of the window into the screenshot folder: taken from the screen where there is
// one to grab (tooltips and dialogs included), else from the window.
void ShootWindow(QWidget& window, const QRect& area, const QString& name);

}  // namespace velmarq::testing
