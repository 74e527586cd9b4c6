// The status bar: its panes, showing and hiding the progress panes, and the two command buttons.
#include <gtest/gtest.h>

#include <QMainWindow>

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QSignalSpy>
#include <QToolButton>

#include <array>
#include <utility>

#include "app/shell/ribbon_status_bar.h"

namespace velmarq::app {
namespace {

TEST(RibbonStatusBar, PanesAsMade) {
    CBCGPRibbonStatusBar1 bar;
    EXPECT_EQ(bar.progressBar()->size(), QSize(450, 30));
    EXPECT_EQ(bar.progressBar()->minimum(), 0);
    EXPECT_EQ(bar.progressBar()->maximum(), 100);
    EXPECT_EQ(bar.stopPane()->text().toStdString(), "Stop");
    EXPECT_EQ(bar.stopPane()->toolTip().toStdString(), "Click to Stop Current Process");
    EXPECT_EQ(bar.savePane()->text().toStdString(), "Save Repaired File");
    EXPECT_FALSE(bar.stopPane()->icon().isNull());
    EXPECT_FALSE(bar.savePane()->icon().isNull());
    // The pane reserves room for a typical long text in its own font, measured here rather than
    // given in pixels, so the check holds for whatever font the machine uses.
    const int widest = bar.folderPane()->fontMetrics().horizontalAdvance(
        QStringLiteral("Repairing Mails of Folder: Top of Information Folder"));
    EXPECT_GE(bar.folderPane()->minimumWidth(), widest);
}

TEST(RibbonStatusBar, ProgressPanesStartHiddenAndFollowShowProgressPanes) {
    CBCGPRibbonStatusBar1 bar;
    bar.resize(1400, 40);
    // A child counts as visible only when its window is shown too, so without this every pane
    // would report false and the checks would prove nothing about the hidden ones.
    bar.show();
    const auto visible = [&bar] {
        return std::array<bool, 4>{bar.folderPane()->isVisible(), bar.progressBar()->isVisible(),
                                   bar.stopPane()->isVisible(), bar.savePane()->isVisible()};
    };
    EXPECT_FALSE(bar.ProgressPanesShown());
    // The order is folder text, progress bar, Stop, Save. Save stays visible throughout; the other
    // three come and go together.
    EXPECT_EQ(visible(), (std::array<bool, 4>{false, false, false, true}));
    bar.ShowProgressPanes(true);
    EXPECT_TRUE(bar.ProgressPanesShown());
    EXPECT_EQ(visible(), (std::array<bool, 4>{true, true, true, true}));
    bar.ShowProgressPanes(false);
    EXPECT_EQ(visible(), (std::array<bool, 4>{false, false, false, true}));
}

TEST(RibbonStatusBar, SaveSitsAtTheRightEnd) {
    CBCGPRibbonStatusBar1 bar;
    bar.resize(1400, 40);
    bar.ShowProgressPanes(true);
    bar.show();
    // Forces the layout to run now, so that the positions below are current without waiting for
    // events.
    bar.layout()->activate();
    EXPECT_GT(bar.savePane()->geometry().left(), bar.stopPane()->geometry().right());
    // The bar is 1400 wide, so the right edge of Save must lie beyond 1340. The 60 pixels leave
    // room for margins and a size grip.
    EXPECT_GT(bar.savePane()->geometry().right(), bar.width() - 60);
    EXPECT_LT(bar.folderPane()->geometry().right(), bar.progressBar()->geometry().left());
}

TEST(RibbonStatusBar, ProgressIsClampedAndRestartsWithThePanes) {
    CBCGPRibbonStatusBar1 bar;
    // Values are held within 0 to 100: 150 becomes 100 and -5 becomes 0, while the two limits
    // themselves pass unchanged.
    const std::pair<int, int> cases[] = {{40, 40}, {150, 100}, {-5, 0}, {100, 100}, {0, 0}};
    for (const auto& [set, shown] : cases) {
        bar.SetProgress(set);
        EXPECT_EQ(bar.Progress(), shown) << set;
    }
    bar.SetProgress(70);
    // Both showing and hiding the panes put the progress back to 0, so a new run never starts with
    // the 70 left from the last one. Callers therefore have to show the panes first and set the
    // progress afterwards.
    bar.ShowProgressPanes(true);
    EXPECT_EQ(bar.Progress(), 0);
    bar.SetProgress(70);
    bar.ShowProgressPanes(false);
    EXPECT_EQ(bar.Progress(), 0);
    bar.SetFolderText(QStringLiteral("Repairing Mails of Folder: Inbox"));
    EXPECT_EQ(bar.FolderText().toStdString(), "Repairing Mails of Folder: Inbox");
}

TEST(RibbonStatusBar, ALongFolderNameIsCutAndMovesNothing) {
    QMainWindow window;
    auto* bar = new CBCGPRibbonStatusBar1;
    window.setStatusBar(bar);
    window.resize(1000, 300);
    window.show();
    bar->ShowProgressPanes(true);
    QCoreApplication::processEvents();
    // The positions are taken after the panes are shown and laid out, as the reference for the
    // comparison after the long text.
    const QRect pane = bar->folderPane()->geometry();
    const QRect progress = bar->progressBar()->geometry();
    const QString longName =
        QStringLiteral("Repairing Mails of Folder: ") + QString(120, QLatin1Char('x'));
    bar->SetFolderText(longName);
    QCoreApplication::processEvents();
    // The bar keeps the full text of 147 characters, while the pane shows a shortened one and
    // offers the full text as its tooltip. Code that needs the folder text must ask the bar, not
    // the pane. A text that fits is shown whole and clears the tooltip again.
    EXPECT_EQ(bar->FolderText(), longName);
    EXPECT_NE(bar->folderPane()->text(), longName);
    EXPECT_EQ(bar->folderPane()->toolTip(), longName);
    EXPECT_EQ(bar->folderPane()->geometry(), pane);
    EXPECT_EQ(bar->progressBar()->geometry(), progress);
    bar->SetFolderText(QStringLiteral("Repairing Mails of Folder: Inbox"));
    EXPECT_EQ(bar->folderPane()->text(), QStringLiteral("Repairing Mails of Folder: Inbox"));
    EXPECT_TRUE(bar->folderPane()->toolTip().isEmpty());
}

TEST(RibbonStatusBar, ButtonsRunAndFollowTheirCommands) {
    CBCGPRibbonStatusBar1 bar;
    QAction stop(QStringLiteral("Stop"));
    QAction save(QStringLiteral("Save"));
    save.setIcon(QIcon());
    save.setEnabled(false);
    // Save is disabled before the binding, so the button has to take over the state it finds and
    // not just later changes.
    bar.BindCommands(&stop, &save);
    EXPECT_FALSE(bar.savePane()->isEnabled());
    EXPECT_TRUE(bar.stopPane()->isEnabled());
    save.setEnabled(true);
    EXPECT_TRUE(bar.savePane()->isEnabled());
    QSignalSpy stopped(&stop, &QAction::triggered);
    QSignalSpy saved(&save, &QAction::triggered);
    bar.stopPane()->click();
    bar.savePane()->click();
    bar.savePane()->click();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(saved.count(), 2);
    // The buttons keep their own texts and images whatever the actions show.
    EXPECT_EQ(bar.savePane()->text().toStdString(), "Save Repaired File");
    // The action was given an empty icon, so a button that copied its action would have lost its
    // image here.
    EXPECT_FALSE(bar.savePane()->icon().isNull());
}

}  // namespace
}  // namespace velmarq::app
