// Pictures of the navigation pane in the real window after a recovery, for a person to look at:
// the Mail page with the folder tree and the Contacts page with its folders, the captions counted.
// Run with VELMARQ_TEST_PLATFORM=xcb under xvfb-run to take them from an X server.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>

#include "tests/app/shell/window_road.h"
#include "tests/support/fixtures.h"
#include "ui/navigation/folder_bar.h"
#include "ui/navigation/outlook_bar.h"

namespace velmarq::testing {
namespace {

void SaveShot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(VELMARQ_SCREENSHOT_DIR));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QPixmap shot = widget.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/") + name)) << name.toStdString();
}

struct ShotCase {
    const char* fixture;
    const char* name;
    bool mail;  // the file holds mail of the user's, not only Outlook's own items
};

class NavigationPaneShots : public WindowRoadFixture,
                            public ::testing::WithParamInterface<ShotCase> {};

TEST_P(NavigationPaneShots, MailAndContactsPagesAfterARecovery) {
    const ShotCase& c = GetParam();
    Make();
    frame->resize(1100, 720);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(OpenAndScan(test::fixturePath(c.fixture)));
    auto* pane = dynamic_cast<ui::COutlookBar*>(frame->navigationPane());
    ASSERT_NE(pane, nullptr);
    if (c.mail)
        EXPECT_TRUE(pane->PageCaption(0).startsWith(QStringLiteral("Mail (")));
    else
        EXPECT_EQ(pane->PageCaption(0), QStringLiteral("Mail"));

    QTest::mouseClick(pane->pageButton(0), Qt::LeftButton);
    EXPECT_TRUE(pane->IsFolderTreeShown());
    SaveShot(*frame, QStringLiteral("navigation_pane_mail_%1.png").arg(QLatin1String(c.name)));

    QTest::mouseClick(pane->pageButton(2), Qt::LeftButton);
    EXPECT_EQ(pane->ActivePage(), 2);
    EXPECT_FALSE(pane->IsFolderTreeShown());
    EXPECT_EQ(pane->folderBar(3)->entryList().count(),
              static_cast<int>(frame->state().m_arrContactFolders.size()));
    SaveShot(*frame, QStringLiteral("navigation_pane_contacts_%1.png").arg(QLatin1String(c.name)));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, NavigationPaneShots,
    ::testing::Values(ShotCase{"unicode/iped-test_sample.pst", "iped", true},
                      ShotCase{"unicode/ruby-msg-attachAndInline.pst", "ruby_msg", true},
                      // Its only items of a mail class are free/busy data.
                      ShotCase{"unicode/java-libpst-dist-list.pst", "dist_list", false}));

}  // namespace
}  // namespace velmarq::testing
