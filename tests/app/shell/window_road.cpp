/*
 * Drives the main frame through its own commands and reads back what it shows. OpenAndStart
 * answers the selection dialog from a callback that runs while the open command is still
 * executing, and the waits then turn the event loop until the frame counts no running job.
 * ReadTree walks the folder tree's Qt model into plain paths and counts, while the log helpers
 * read the application-wide log array. Read tree or log only after a wait has returned true, since
 * running jobs may still change them.
 */
#include "tests/app/shell/window_road.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/shell/traverse_pst_file.h"
#include "res/strings.h"
#include "tests/support/modal_driver.h"
#include "tests/support/window_shot.h"
#include "ui/frame_windows.h"
#include "ui/navigation/left_tree_ctrl.h"

namespace velmarq::testing {
namespace {

constexpr int kNoNameText = 20083;

// "name (12)" → "name", 12; a text without a count stays whole.
TreeFolder SplitCount(const QString& text) {
    // The greedy first group leaves only the last bracket as the count: "Mail (3) (12)" gives
    // "Mail (3)" and 12. The option lets a name holding line breaks match too.
    static const QRegularExpression counted(QStringLiteral("^(.*) \\((\\d+)\\)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const auto match = counted.match(text);
    if (!match.hasMatch())
        return {text.toStdString(), 0};
    return {match.captured(1).toStdString(), match.captured(2).toULongLong()};
}

// Appends each folder before its children, so a row "B (4)" below "A" yields path "A/B" with count
// 4. Only an empty prefix drops the slash: a nameless folder below "A" becomes "A/".
void ReadBelow(const QAbstractItemModel& model, const QModelIndex& parent,
               const std::string& prefix, std::vector<TreeFolder>& out) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        TreeFolder folder = SplitCount(index.data(Qt::DisplayRole).toString());
        // The tree's stand-in for a folder the file gives no name is the probe's empty name.
        if (folder.path == res::StringText(kNoNameText))
            folder.path.clear();
        // As the probe names them: a folder below one of no name is named as if at the top.
        if (!prefix.empty())
            folder.path = prefix + "/" + folder.path;
        out.push_back(folder);
        ReadBelow(model, index, folder.path, out);
    }
}

}  // namespace

void WindowRoadFixture::SetUp() {
    MainFrameTest::SetUp();
    // The real tree, scan list and splitter, and the program's own stand-ins for the windows that
    // are not built yet, in place of the recording ones.
    app::CFrameWindowRegistry::instance().Clear();
    ui::RegisterFrameWindows();
}

bool WindowRoadFixture::WaitFor(const std::function<bool()>& done) {
    return ProcessEventsUntil(done, 120000);
}

bool WindowRoadFixture::OpenAndScan(const std::filesystem::path& file) {
    return OpenAndStart(file) && WaitUntilRested();
}

// Each round lets queued events run, which may start another job; the last wait catches one
// started by the third round. With four waits of up to two minutes each, a stuck window can take
// eight minutes to fail.
bool WindowRoadFixture::Settle() {
    for (int round = 0; round < 3; ++round) {
        if (!WaitUntilRested())
            return false;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    return WaitUntilRested();
}

void ShootWindow(QWidget& window, const QRect& area, const QString& name) {
    ShootWindowInto(QStringLiteral(VELMARQ_SCREENSHOT_DIR), window, name, area);
}

// Counts running jobs only, so work still queued in the event loop goes unnoticed; Settle covers
// that.
bool WindowRoadFixture::WaitUntilRested() {
    return WaitFor([&] { return frame->jobs().RunningCount() == 0; });
}

bool WindowRoadFixture::OpenAndStart(const std::filesystem::path& file,
                                     const std::function<void(app::CTraversePstFile&)>& started) {
    chosenFile = QString::fromStdString(file.string());
    bool pressed = false;
    // Registered before the command is triggered, because control returns here only after the
    // dialog has closed. A failed ASSERT leaves just this lambda, so `pressed` stays false and the
    // caller sees it.
    WhenModalShows([&](QWidget* widget) {
        auto* dialog = qobject_cast<app::CTraversePstFile*>(widget);
        ASSERT_NE(dialog, nullptr);
        dialog->selectButton()->click();
        dialog->startButton()->click();
        if (started)
            started(*dialog);
        // Reached even if `started` broke off at a failed ASSERT of its own; a caller that cares
        // keeps its own flag.
        pressed = true;
    });
    frame->command(32784)->trigger();
    return pressed;
}

// True means the scan was started and the window came to rest, not that anything was loaded.
bool WindowRoadFixture::AdvanceScan() {
    if (!frame->command(32794)->isEnabled())
        return false;
    messages.scripted.script({app::kAnswerYes});
    // The dialog starts by itself on the same file and closes at the scan's end.
    frame->command(32794)->trigger();
    return WaitUntilRested();
}

TreeSnapshot WindowRoadFixture::ReadTree() const {
    TreeSnapshot snapshot;
    auto* tree = qobject_cast<ui::CLeftTreeCtrl*>(
        const_cast<app::IFolderTree*>(frame->folderTree())->Widget());
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; the caller
    // then gets an empty snapshot.
    EXPECT_NE(tree, nullptr) << "the real folder tree is not in use";
    if (!tree)
        return snapshot;
    const QAbstractItemModel& model = tree->folderModel();
    snapshot.hasRoot = model.rowCount() > 0;
    for (int row = 0; row < model.rowCount(); ++row)
        ReadBelow(model, model.index(row, 0), "", snapshot.folders);

    return snapshot;
}

// Keeps the log's order, which the comparison with the probe relies on: row i is held against item
// i.
std::vector<app::Loginfo> WindowRoadFixture::LoggedItems() {
    std::vector<app::Loginfo> items;
    for (const app::Loginfo& row : app::CVelmarqApp::instance()->m_arrLogInfo)
        if (row.strStatus == app::ResText(374) && row.strItemType != app::ResText(304))
            items.push_back(row);
    return items;
}

void WindowRoadFixture::ExpectLogBlocks() {
    const auto& rows = app::CVelmarqApp::instance()->m_arrLogInfo;
    // Four opening rows and two closing ones: with fewer than six the indices below would overlap
    // or run out of range.
    ASSERT_GE(rows.size(), 6u);
    const int starts[] = {458, 260, 269, 275};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i].strItemType, app::ResText(starts[i])) << i;
    EXPECT_EQ(rows[rows.size() - 2].strItemType, app::ResText(283));
    // One recovery's log: a scan before this one left nothing in it.
    EXPECT_EQ(
        std::count_if(rows.begin(), rows.end(),
                      [](const app::Loginfo& row) { return row.strItemType == app::ResText(458); }),
        1);
    EXPECT_EQ(rows.back().strItemType, app::ResText(459));
}

// In the order asked and not cleared between scans, so after an "Advance Scan" the list still
// holds the normal scan's messages first.
std::vector<QString> WindowRoadFixture::AskedTexts() const {
    std::vector<QString> texts;
    for (const auto& asked : messages.scripted.asked())
        texts.push_back(asked.text);
    return texts;
}

}  // namespace velmarq::testing
