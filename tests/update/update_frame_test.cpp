// The frame's update command: the wizard runs modally, and only a Finish after its own verified
// download hands the file to the desktop, which ends the program when the desktop took it.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "app/common/res_text.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/update/update_world.h"
#include "update/update_registration.h"
#include "update/update_wizard.h"

namespace velmarq::update {
namespace {

// Eight bytes a thousand times over make a package of 8000 bytes.
const QByteArray kPayload = QByteArray("package\n").repeated(1000);

// Each test gets a loopback server that offers a newer version, an app with a fresh agent, and a
// frame whose quit and open-address calls are recorded instead of carried out. The lists quitCodes
// and handedOver therefore tell what the frame would have done to the program and the desktop.
class UpdateFrameTest : public testing::MainFrameTest {
  protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        ASSERT_TRUE(world.server.Listen());
        world.WriteSettings();
        world.Publish("5.0.0.1", kPayload);
        UpdaterOptions options;
        options.downloadFolder = world.downloads();
        // MakeAgent below goes through the registry, so the updater is registered first, with its
        // downloads led into the world's own folder.
        RegisterUpdater(options, 0);
        app().m_pAutoUpdater = app::CUpdaterRegistry::instance().MakeAgent(world.settings, app());
        // The app object is shared between tests; a path left by an earlier one must not pass for
        // this test's download.
        app().m_strInstallerPath.clear();
    }
    void TearDown() override {
        // The frame was built on the app and goes first, then the agent, then the registry that
        // made the agent.
        updateFrame.reset();
        app().m_pAutoUpdater.reset();
        app::CUpdaterRegistry::instance().Clear();
        MainFrameTest::TearDown();
    }
    static app::CVelmarqApp& app() { return *app::CVelmarqApp::instance(); }

    app::CMainFrame& MakeFrame(bool desktopAccepts) {
        app::MainFrameOptions options = testing::StandaloneFrameOptions(messages, temp);
        options.quit = [this](int code) { quitCodes.push_back(code); };
        options.openUrl = [this, desktopAccepts](const QUrl& url) {
            // The test decides the desktop's answer: true takes the file, false refuses it. The
            // address is recorded either way.
            handedOver.push_back(url);
            return desktopAccepts;
        };
        updateFrame = std::make_unique<app::CMainFrame>(app(), options);
        EXPECT_TRUE(updateFrame->Create());
        return *updateFrame;
    }

    // Runs the wizard through a verified download, then ends it with Finish or Cancel.
    void RunWizard(app::CMainFrame& made, bool finish) {
        // Set before the command is triggered, because the trigger returns only when the modal
        // wizard has closed. These steps run while it is open.
        testing::WhenModalShows([&made, finish](QWidget* shown) {
            auto* sheet = qobject_cast<CUpdatePropertySheet*>(shown);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(made.updateSheet(), sheet);
            sheet->next();
            // The result stays below zero until the check has ended.
            ASSERT_TRUE(testing::RunUntil([&] { return sheet->checkPage()->result() >= 0; }));
            sheet->next();
            ASSERT_TRUE(testing::RunUntil([&] { return sheet->downloadPage()->ended(); }));
            finish ? sheet->accept() : sheet->reject();
        });
        made.command(32775)->trigger();
    }

    testing::UpdateWorld world;
    std::unique_ptr<app::CMainFrame> updateFrame;
    std::vector<QUrl> handedOver;
};

TEST_F(UpdateFrameTest, FinishHandsTheVerifiedFileOverAndEndsTheProgram) {
    app::CMainFrame& made = MakeFrame(true);
    RunWizard(made, true);
    const QString path = world.downloads() + "/velmarq-update.deb";
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0], QUrl::fromLocalFile(path));
    EXPECT_EQ(quitCodes, std::vector<int>{0});
    // The app gives up its agent once the desktop took the file. After a refusal it keeps it, as
    // the next test shows.
    EXPECT_EQ(app().m_pAutoUpdater, nullptr);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(made.updateSheet(), nullptr);
}

TEST_F(UpdateFrameTest, RefusedHandOverIsToldAndTheProgramRunsOn) {
    app::CMainFrame& made = MakeFrame(false);
    RunWizard(made, true);
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_TRUE(quitCodes.empty());
    // The single message names the download folder, where the verified file still lies.
    ASSERT_EQ(messages.scripted.asked().size(), 1u);
    EXPECT_EQ(messages.scripted.asked()[0].text, app::ResTextWith(20153, world.downloads()));
    EXPECT_TRUE(QFileInfo::exists(world.downloads() + "/velmarq-update.deb"));
    EXPECT_NE(app().m_pAutoUpdater, nullptr);
}

TEST_F(UpdateFrameTest, CancelAfterTheDownloadOpensNothing) {
    app::CMainFrame& made = MakeFrame(true);
    RunWizard(made, false);
    EXPECT_TRUE(handedOver.empty());
    EXPECT_TRUE(quitCodes.empty());
    // A path an earlier wizard left never hands anything over.
    testing::WhenModalShows([](QWidget* shown) { static_cast<QDialog*>(shown)->reject(); });
    // This second wizard is cancelled on its start page, so it has no download of its own to hand
    // over.
    made.command(32775)->trigger();
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(UpdateFrameTest, WithoutAnAgentTheCommandDoesNothing) {
    app().m_pAutoUpdater.reset();
    app::CMainFrame& made = MakeFrame(true);
    // No modal handler is set here: the command has to return without opening a wizard.
    made.command(32775)->trigger();
    EXPECT_EQ(made.updateSheet(), nullptr);
    EXPECT_TRUE(handedOver.empty());
}

}  // namespace
}  // namespace velmarq::update
