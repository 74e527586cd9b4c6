// The update wizard offscreen against a loopback server: what the check page shows for each
// result, the download page's texts and messages, Cancel on each page, and what Finish hands over.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>

#include "app/common/res_text.h"
#include "app/jobs/busy_indicator.h"
#include "tests/support/scripted_message_service.h"
#include "tests/update/update_world.h"
#include "update/update_wizard.h"

namespace velmarq::update {
namespace {

using app::ResText;
using testing::RunUntil;
using testing::ScriptedAnswer;

// 26 bytes repeated 400 times make 10400 bytes.
const QByteArray kPayload = QByteArray("the new version's package\n").repeated(400);

// The server, the agent and the message service are real or scripted parts shared by all wizards
// of a test. Open makes a wizard on them, Check and Download take it one page further and wait for
// the end of the work there. The wizards live in the test bodies, so they are gone before the
// agent and the state they refer to.
class UpdateWizardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.server.Listen());
        world.WriteSettings();
        world.Publish("5.0.0.1", kPayload);
        agent = world.MakeAgent();
    }

    std::unique_ptr<CUpdatePropertySheet> Open(
        const QString& upgradePage = QStringLiteral("https://example.com/up")) {
        // The context holds what the wizard may touch outside itself. Its opener only records the
        // address and reports success, so that no browser starts during a test.
        UpdatePageContext context{*agent,
                                  world.state,
                                  upgradePage,
                                  messages,
                                  [this](const QUrl& url) {
                                      opened.push_back(url);
                                      return true;
                                  },
                                  0};
        auto sheet = std::make_unique<CUpdatePropertySheet>(context);
        // Showing the wizard makes QWizard enter the start page; without it next would have no
        // page to leave.
        sheet->show();
        return sheet;
    }

    // Goes to the check page and waits for its result.
    void Check(CUpdatePropertySheet& sheet) {
        // Entering the check page starts the check, so nothing else has to be called. The result
        // is below zero until it ends.
        sheet.next();
        ASSERT_EQ(sheet.currentId(), CUpdatePropertySheet::kCheckPage);
        ASSERT_TRUE(RunUntil([&] { return sheet.checkPage()->result() >= 0; }));
        // Lets queued updates of buttons and labels run before the test looks at them.
        QCoreApplication::processEvents();
    }

    // Goes on to the download page and waits for its end.
    void Download(CUpdatePropertySheet& sheet) {
        // Works only after a check that found a download, since Next is off otherwise. A failed
        // download counts as ended too; the test has to look at the status.
        sheet.next();
        ASSERT_EQ(sheet.currentId(), CUpdatePropertySheet::kDownloadPage);
        ASSERT_TRUE(RunUntil([&] { return sheet.downloadPage()->ended(); }));
        QCoreApplication::processEvents();
    }

    bool Enabled(const CUpdatePropertySheet& sheet, QWizard::WizardButton which) const {
        // A hidden button may still be enabled, so both are asked. In a closed wizard every button
        // counts as off.
        return sheet.button(which)->isVisible() && sheet.button(which)->isEnabled();
    }

    // Sends the package slowly enough for a test to act while the download runs. It has to be
    // called before the check.
    void SlowDownload() { world.PublishSlowly(kPayload, 1000, 60); }

    testing::UpdateWorld world;
    std::unique_ptr<CAutoUpdater> agent;
    testing::ScriptedMessageService messages;
    std::vector<QUrl> opened;
};

TEST_F(UpdateWizardTest, StartPageHasNoBack) {
    auto sheet = Open();
    EXPECT_EQ(sheet->windowTitle(), "Corvane Kestrel Update Wizard");
    EXPECT_EQ(sheet->startPage()->title()->text(), "Welcome to the Corvane Kestrel update wizard");
    // Nothing is installed by the wizard: the welcome asks no program to be closed.
    for (const QLabel* text : sheet->startPage()->findChildren<QLabel*>())
        EXPECT_FALSE(text->text().contains("close all other")) << text->text().toStdString();
    EXPECT_FALSE(Enabled(*sheet, QWizard::BackButton));
    EXPECT_TRUE(Enabled(*sheet, QWizard::NextButton));
    EXPECT_FALSE(sheet->button(QWizard::HelpButton)->isVisible());
    // Cancel on the start page closes without a question, and no request has reached the server,
    // since the check begins on the next page.
    sheet->reject();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(messages.asked().empty());
    EXPECT_TRUE(world.server.requests().isEmpty());
}

// Each row sets up the settings and the version file, then tells the whole state of the check
// page: status, heading, note, link and buttons. Next is on only when there is a file to download,
// so a major release alone shows the note and link but leaves Next off.
TEST_F(UpdateWizardTest, CheckPageShowsEachResult) {
    const QString offer = QStringLiteral(" sha256=%1 file=velmarq-update.deb")
                              .arg(QString(testing::Sha256Hex(kPayload)));
    const struct {
        // Values that replace the world's usual settings; an empty map keeps them all.
        std::map<QString, QString> settings;
        QByteArray list;  // empty: the server answers 404
        QString status;
        bool major;
        bool next;
        bool failed = false;  // the heading says the check failed
    } cases[] = {
        {{},
         ("5.0.0.1" + offer).toLatin1(),
         "A new update 5.0.0.1 is available. Click Next to proceed further.",
         false,
         true},
        {{},
         ("5.0.0.1" + offer + "\n6.0.0.0").toLatin1(),
         "A new update 5.0.0.1 is available. Click Next to proceed further.",
         true,
         true},
        {{{"Version", "5.0.0.1"}},
         ("5.0.0.1" + offer + "\n6.0.0.0").toLatin1(),
         ResText(160),
         true,
         false},
        {{}, "5.0.0.0\n", "This application is updated.", false, false},
        {{}, "4.9.0.0\n", "This application is updated.", false, false},
        {{},
         "5.a.0.1\n",
         "The update information on the server could not be read.",
         false,
         false,
         true},
        {{},
         "5.0.0.1 sha256=" + QByteArray(64, 'a') + " file=../velmarq.deb\n",
         "The update information names a download file that the updater does not accept.",
         false,
         false,
         true},
        {{}, "", "The server answered with error 404.", false, false, true},
        {{{"UpdateServer", "http://updates.example.com"}},
         "5.0.0.1\n",
         "The update server's address is not one the updater uses (https, or http on this "
         "computer).",
         false,
         false,
         true},
        {{{"UpdateServer", ""}}, "5.0.0.1\n", "No update server is set.", false, false, true},
        {{{"Version", ""}}, "5.0.0.1\n", "The installed version is not known.", false, false, true},
    };
    for (const auto& c : cases) {
        world.WriteSettings(c.settings);
        if (c.list.isEmpty())
            world.server.Serve("/upgrade/velmarq/velmarq.txt", [] {
                ScriptedAnswer missing;
                missing.status = 404;
                return missing;
            }());
        else
            world.PublishList(c.list);
        // A fresh wizard for each row, so that no text or button state is carried over from the
        // row before.
        auto sheet = Open();
        Check(*sheet);
        const CUpdateProcessPage& page = *sheet->checkPage();
        EXPECT_EQ(page.status()->text(), c.status) << c.list.toStdString();
        // The heading no longer says the check runs.
        EXPECT_EQ(page.title()->text(),
                  c.failed ? "The check for updates failed" : "The check for updates is complete")
            << c.list.toStdString();
        // The note and the link belong to the major release and appear together, whether or not
        // there is also a file to download.
        EXPECT_EQ(page.note()->isVisible(), c.major) << c.list.toStdString();
        EXPECT_EQ(page.upgradeLink()->isVisible(), c.major) << c.list.toStdString();
        EXPECT_EQ(Enabled(*sheet, QWizard::NextButton), c.next) << c.list.toStdString();
        // Back stays on after a failure too, so the user can return and repeat the check.
        EXPECT_TRUE(Enabled(*sheet, QWizard::BackButton));
        EXPECT_FALSE(page.busy()->turning());
    }
}

TEST_F(UpdateWizardTest, TheCheckHeadingIsShownAgainForANewCheck) {
    auto sheet = Open();
    Check(*sheet);
    EXPECT_EQ(sheet->checkPage()->title()->text(), "The check for updates is complete");
    sheet->back();
    sheet->next();
    // Read right after next without waiting: the heading is put back on entering the page, before
    // the new answer arrives.
    EXPECT_EQ(sheet->checkPage()->title()->text(), "Checking for updates...");
}

TEST_F(UpdateWizardTest, ARedirectedVersionFileIsToldAsSuch) {
    // The version file itself would be found elsewhere, but the updater reports the redirect
    // instead of requesting the new address.
    world.server.Serve("/upgrade/velmarq/velmarq.txt",
                       testing::RedirectTo("http://127.0.0.1:1/upgrade/velmarq/velmarq.txt"));
    auto sheet = Open();
    Check(*sheet);
    EXPECT_EQ(sheet->checkPage()->status()->text(),
              "The server answered from another address, which the updater does not follow.");
}

TEST_F(UpdateWizardTest, UpgradeLinkIsOfferedOnlyWithAnAddress) {
    world.WriteSettings({{"Version", "5.0.0.1"}});
    world.PublishList("5.0.0.1\n6.0.0.0\n");
    // An empty address and a file address are treated alike: the note still tells of the major
    // release, but there is no link to click.
    for (const QString& page : {QString(), QStringLiteral("file:///etc/passwd")}) {
        auto sheet = Open(page);
        Check(*sheet);
        EXPECT_TRUE(sheet->checkPage()->note()->isVisible());
        EXPECT_FALSE(sheet->checkPage()->upgradeLink()->isVisible()) << page.toStdString();
    }
}

TEST_F(UpdateWizardTest, UpgradeLinkOpensOnlyWebAddresses) {
    world.WriteSettings({{"Version", "5.0.0.1"}});
    world.PublishList("5.0.0.1\n6.0.0.0\n");
    auto sheet = Open();
    Check(*sheet);
    // The signal stands in for a click. The link's own text, "upgrade", is not an address; what
    // opens is the upgrade page given in the context.
    emit sheet->checkPage()->upgradeLink()->linkActivated(QStringLiteral("upgrade"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://example.com/up"));
}

TEST_F(UpdateWizardTest, WhileCheckingBackAndNextAreOffAndCancelClosesAtOnce) {
    ScriptedAnswer slow;
    slow.body = QByteArray("5.0.0.1 sha256=") + testing::Sha256Hex(kPayload) + " file=a.deb\n";
    // The line has 91 bytes. At one byte every 200 ms it takes about 18 seconds, so the check
    // surely still runs when the buttons are looked at.
    slow.chunkSize = 1;
    slow.chunkDelayMs = 200;
    world.server.Serve("/upgrade/velmarq/velmarq.txt", slow);
    auto sheet = Open();
    sheet->next();
    ASSERT_TRUE(RunUntil([&] { return agent->checking(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Enabled(*sheet, QWizard::BackButton));
    EXPECT_FALSE(Enabled(*sheet, QWizard::NextButton));
    EXPECT_TRUE(sheet->checkPage()->busy()->turning());
    // A running check is stopped without a question, unlike a running download, and has ended by
    // the time reject returns.
    sheet->reject();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(agent->checking());
    EXPECT_TRUE(messages.asked().empty());
}

TEST_F(UpdateWizardTest, BackAndNextRepeatTheCheck) {
    auto sheet = Open();
    Check(*sheet);
    sheet->back();
    EXPECT_EQ(sheet->currentId(), CUpdatePropertySheet::kStartPage);
    Check(*sheet);
    // One request for each visit to the check page: the first result is not kept for the second.
    EXPECT_EQ(world.server.requests().count("/upgrade/velmarq/velmarq.txt"), 2);
}

TEST_F(UpdateWizardTest, VerifiedDownloadOffersFinishAndHandsItOver) {
    auto sheet = Open();
    Check(*sheet);
    Download(*sheet);
    // The page belongs to the wizard, so the reference holds as long as the sheet does.
    const CUpdateFinalPage& page = *sheet->downloadPage();
    EXPECT_EQ(page.status()->text(), "Download completed");
    EXPECT_EQ(page.source()->text(), "velmarq-update.deb from 127.0.0.1");
    EXPECT_FALSE(page.progress()->isHidden());
    // The form with "copied" needs a known total, which this answer gives.
    EXPECT_TRUE(page.elapsed()->text().contains("copied")) << page.elapsed()->text().toStdString();
    EXPECT_TRUE(page.rate()->text().endsWith("/sec"));
    // A download cannot be gone back from: Back is taken off the page, not just turned off.
    EXPECT_FALSE(sheet->button(QWizard::BackButton)->isVisible());
    EXPECT_TRUE(Enabled(*sheet, QWizard::FinishButton));
    EXPECT_TRUE(messages.asked().empty());
    sheet->accept();
    // Finish only leaves the path for the caller. The wizard does not open the file itself, which
    // is why nothing was recorded as opened.
    EXPECT_EQ(sheet->handOverPath(), world.downloads() + "/velmarq-update.deb");
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateWizardTest, CancelAfterTheDownloadHandsNothingOver) {
    auto sheet = Open();
    Check(*sheet);
    Download(*sheet);
    sheet->reject();
    // The path is handed over by Finish alone, although the verified file stays in the folder.
    EXPECT_TRUE(sheet->handOverPath().isEmpty());
    EXPECT_TRUE(messages.asked().empty());
    EXPECT_EQ(world.downloadedFiles(), QStringList{"velmarq-update.deb"});
}

// Each row replaces the answer for the package while the version file stays good, so the check
// passes and the download fails. The failure is told twice, in a message and on the page, and
// nothing is left in the download folder.
TEST_F(UpdateWizardTest, FailedDownloadsAreShownAsFailures) {
    const struct {
        ScriptedAnswer answer;
        QString message;
    } cases[] = {
        {[] {
             ScriptedAnswer a;
             a.status = 404;
             return a;
         }(),
         "The server answered with error 404."},
        {[] {
             ScriptedAnswer a;
             a.body = kPayload;
             // The connection closes after 500 of 10400 bytes.
             a.closeAfter = 500;
             return a;
         }(),
         "The download ended before it was complete."},
        {testing::RedirectTo("http://127.0.0.1:1/upgrade/velmarq/velmarq-update.deb"),
         "The server answered from another address, which the updater does not follow."},
        {[] {
             ScriptedAnswer a;
             a.body = kPayload;
             // The true length is held back so that the header below can announce 2000000000
             // bytes. The body is still 10400 bytes, so it is the announced size that gets the
             // download refused.
             a.sendLength = false;
             a.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("2000000000")));
             return a;
         }(),
         "The download was larger than allowed."},
        {[] {
             ScriptedAnswer a;
             a.body = kPayload;
             // The length still fits and one byte is wrong, so the whole file arrives before the
             // checksum fails and it is deleted.
             a.body[0] = 'X';
             return a;
         }(),
         "The downloaded file did not match the published checksum and was deleted."},
    };
    for (const auto& c : cases) {
        world.server.Serve("/upgrade/velmarq/velmarq-update.deb", c.answer);
        // An earlier download's path is not offered again by a new check.
        world.state.m_strInstallerPath = world.downloads() + "/velmarq-update.deb";
        auto sheet = Open();
        Check(*sheet);
        EXPECT_TRUE(world.state.m_strInstallerPath.isEmpty());
        // The message service collects over all rows, so the new message is found by counting from
        // here.
        const std::size_t before = messages.asked().size();
        Download(*sheet);
        // The page can end before the message is shown, so the test waits for the message as well.
        ASSERT_TRUE(RunUntil([&] { return messages.asked().size() > before; }));
        EXPECT_EQ(messages.asked().back().text, c.message);
        EXPECT_EQ(messages.asked().back().iconKind, 2);
        EXPECT_TRUE(messages.asked().back().okOnly);
        // The page tells the failure; Finish is not offered, Cancel closes at once.
        EXPECT_EQ(sheet->downloadPage()->status()->text(), c.message);
        EXPECT_EQ(sheet->downloadPage()->title()->text(), "The download failed");
        EXPECT_TRUE(sheet->downloadPage()->progress()->isHidden());
        // True for the row that closes early. Its text starts like "0 sec (500 bytes of", and
        // split at blanks, parts 2 and 3 are "(500" and "bytes".
        if (c.answer.closeAfter > 0) {
            // What arrived before the cut, not the nothing of the first report.
            EXPECT_EQ(sheet->downloadPage()->elapsed()->text().section(' ', 2, 3), "(500 bytes")
                << sheet->downloadPage()->elapsed()->text().toStdString();
        }
        EXPECT_FALSE(Enabled(*sheet, QWizard::FinishButton));
        EXPECT_TRUE(Enabled(*sheet, QWizard::CancelButton));
        // Finish is off, but accept can still be called by code. Even then no path may be handed
        // over.
        sheet->accept();
        EXPECT_TRUE(sheet->handOverPath().isEmpty());
        EXPECT_TRUE(world.downloadedFiles().isEmpty());
    }
}

// Cancel during a download asks first. The question has the buttons OK and Cancel, and its Cancel
// means going on: the wizard stays open and the download ends as if nothing had been asked.
TEST_F(UpdateWizardTest, CancelDuringTheDownloadAnsweredCancelKeepsIt) {
    SlowDownload();
    auto sheet = Open();
    Check(*sheet);
    sheet->next();
    ASSERT_TRUE(RunUntil([&] { return agent->downloading(); }));
    EXPECT_FALSE(sheet->button(QWizard::BackButton)->isVisible());
    EXPECT_FALSE(Enabled(*sheet, QWizard::NextButton));
    EXPECT_FALSE(Enabled(*sheet, QWizard::FinishButton));
    // The answer is scripted before reject, because the question is asked and answered within that
    // call.
    messages.script({app::kAnswerNo});
    sheet->reject();
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(messages.asked()[0].text, ResText(176));
    EXPECT_EQ(messages.asked()[0].buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_TRUE(sheet->isVisible());
    // The download was not harmed by the question and still passes its checksum.
    ASSERT_TRUE(RunUntil([&] { return sheet->downloadPage()->ended(); }));
    EXPECT_EQ(sheet->downloadPage()->status()->text(), "Download completed");
    EXPECT_EQ(world.downloadedFiles(), QStringList{"velmarq-update.deb"});
}

TEST_F(UpdateWizardTest, CancelDuringTheDownloadAnsweredOkAbortsIt) {
    SlowDownload();
    auto sheet = Open();
    Check(*sheet);
    sheet->next();
    ASSERT_TRUE(RunUntil([&] { return agent->downloading(); }));
    messages.script({app::kAnswerYes});
    sheet->reject();
    EXPECT_FALSE(sheet->isVisible());
    // The abort has finished when reject returns: the agent is idle, the busy flag is cleared and
    // the partial file is gone.
    EXPECT_FALSE(agent->downloading());
    EXPECT_TRUE(world.state.m_bUpdateAborted);
    EXPECT_FALSE(world.state.m_bUpdateBusy);
    EXPECT_TRUE(world.state.m_strInstallerPath.isEmpty());
    EXPECT_TRUE(world.downloadedFiles().isEmpty());
    EXPECT_TRUE(sheet->handOverPath().isEmpty());
    // A new wizard downloads afresh.
    sheet.reset();
    // Publishes the package again without the slowing, so the second download is quick.
    world.Publish("5.0.0.1", kPayload);
    auto again = Open();
    Check(*again);
    Download(*again);
    EXPECT_EQ(again->downloadPage()->status()->text(), "Download completed");
}

TEST_F(UpdateWizardTest, ProgressWithoutLengthIsABusyBar) {
    // The last argument leaves out the length, so the page cannot know how much is still to come.
    world.PublishSlowly(kPayload, 2000, 30, false);
    auto sheet = Open();
    Check(*sheet);
    sheet->next();
    bool busyBar = false;
    QString elapsed;
    // The busy bar exists only while the download runs, so it is looked for on each turn of the
    // wait and remembered for the checks below.
    ASSERT_TRUE(RunUntil([&] {
        const CUpdateFinalPage& page = *sheet->downloadPage();
        // A QProgressBar whose minimum and maximum are both 0 shows a moving bar without a
        // percentage. The elapsed text is awaited too, so that a report has arrived.
        if (!page.ended() && page.progress()->maximum() == 0 && !page.elapsed()->text().isEmpty()) {
            busyBar = true;
            elapsed = page.elapsed()->text();
        }
        return page.ended();
    }));
    EXPECT_TRUE(busyBar);
    // Without a total the text has the short form, such as "4.88 KB in 4 sec"; either unit may be
    // caught, depending on how much has arrived.
    EXPECT_TRUE(elapsed.contains(" KB in ") || elapsed.contains(" bytes in "))
        << elapsed.toStdString();
    EXPECT_EQ(sheet->downloadPage()->status()->text(), "Download completed");
}

}  // namespace
}  // namespace velmarq::update
