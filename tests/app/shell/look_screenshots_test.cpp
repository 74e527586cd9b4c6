// Pictures of the real window after a real scan, to be looked at: the eight looks with the loaded
// tree, the folder pane pulled wider with a long name and its tooltip, and the detection window
// over the selection dialog. Run on an X server (VELMARQ_TEST_PLATFORM=xcb under xvfb-run) they
// are taken from the screen, tooltips and dialogs included; offscreen, from the windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

#include "app/common/start_stop_dlg.h"
#include "app/shell/application_look.h"
#include "tests/app/filing/folder_tree_fakes.h"
#include "tests/app/scan/detection_held.h"
#include "tests/app/shell/window_road.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_gates.h"
#include "tests/support/modal_driver.h"
#include "ui/navigation/left_tree_ctrl.h"

namespace velmarq::testing {
namespace {

const char kFixture[] = "unicode/iped-test_sample.pst";

void Shoot(QWidget& window, const QRect& area, const QString& name) {
    ShootWindow(window, area, name);
}

class LookScreenshots : public WindowRoadFixture {};

TEST_F(LookScreenshots, EveryLookWithALoadedTreeAndAWidenedPane) {
    Make();
    frame->setGeometry(0, 0, 1100, 720);
    frame->show();
    ASSERT_TRUE(OpenAndScan(test::fixturePath(kFixture)));
    for (int look = app::kFirstLook; look <= app::kLastLook; ++look) {
        frame->OnApplicationLook(look);
        Shoot(*frame, frame->frameGeometry(), QStringLiteral("look_%1.png").arg(look));
    }
    frame->OnApplicationLook(app::kFirstLook);

    // A long name with its count, in a pane pulled wider that still cuts it.
    auto* tree = frame->findChild<ui::CLeftTreeCtrl*>();
    ASSERT_NE(tree, nullptr);
    const engine::TreeItem root = tree->folderModel().ItemOf(tree->model()->index(0, 0));
    const std::string name =
        "D\xc3\xa9"
        "but du fichier de donn\xc3\xa9"
        "es archiv\xc3\xa9"
        "es de l'ann\xc3\xa9"
        "e 2019";
    const engine::TreeItem longFolder =
        tree->AddFolderItem(app::testing::Folder(name, 0x7f002, 0x8022, root));
    tree->SetFolderCountText(longFolder, name, 8);
    frame->resizeDocks({frame->navigationDock()}, {340}, Qt::Horizontal);
    QCoreApplication::processEvents();
    tree->scrollTo(tree->folderModel().IndexOf(longFolder));
    QCoreApplication::processEvents();
    const QRect row = tree->visualRect(tree->folderModel().IndexOf(longFolder));
    const QPoint at = row.center();
    QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    Shoot(*frame, frame->frameGeometry(), QStringLiteral("pane_widened_tooltip.png"));
    QToolTip::hideText();
}

TEST_F(LookScreenshots, TheDetectionWindowOverTheSelectionDialog) {
    auto gate = std::make_shared<JobGate>(1);
    wrapDetectionObserver = GatedObserving(gate);
    chosenFile = QString::fromStdString(test::fixturePath(kFixture).string());
    Make();
    frame->setGeometry(0, 0, 1100, 720);
    frame->show();
    messages.scripted.script({app::kAnswerYes});
    DuringHeldDetection(*frame, *gate, [&](app::CTraversePstFile& dialog, QWidget& detection) {
        const QRect both = dialog.frameGeometry() | detection.frameGeometry();
        Shoot(dialog, both.adjusted(-40, -40, 40, 40),
              QStringLiteral("detection_over_selection.png"));
    });
}

}  // namespace
}  // namespace velmarq::testing
