// Pictures of the About dialog, the licence agreement and the update wizard's pages against a
// loopback server, written into the build folder to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>

#include "app/shell/about_dlg.h"
#include "app/shell/eula_dlg.h"
#include "tests/support/scripted_message_service.h"
#include "tests/update/update_world.h"
#include "update/update_wizard.h"

namespace velmarq::update {
namespace {

using testing::RunUntil;

// Shows the window, lets Qt lay it out, checks its wrapped labels and writes the picture. A failed
// assertion in here leaves this function but not the test that called it, so the remaining
// pictures are still attempted.
void Save(QWidget& window, const char* name) {
    window.show();
    QApplication::processEvents();
    // Every shown text fits its label.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Hidden and empty labels have nothing to cut off, and the height for a given width
        // matters where the text wraps.
        if (!label->isVisible() || label->text().isEmpty() || !label->wordWrap())
            continue;
        // A label lower than its text needs at its present width would cut off the last lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << label->text().toStdString();
    }
    const QString folder = QStringLiteral(VELMARQ_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(window.grab().save(folder + "/" + name + ".png"));
}

TEST(UpdateScreenshots, AboutAndLicence) {
    app::CAboutDlg about({"https://www.example.com", "https://support.example.com/ticket",
                          "https://shop.example.com"},
                         [](const QUrl&) { return true; });
    Save(about, "about");
    app::CMyEULADlg agreement;
    Save(agreement, "licence_agreement");
}

TEST(UpdateScreenshots, WizardPages) {
    // A line of 26 bytes repeated 20000 times makes 520000 bytes, enough for a picture taken
    // halfway.
    const QByteArray payload = QByteArray("the new version's package\n").repeated(20000);
    testing::UpdateWorld world;
    ASSERT_TRUE(world.server.Listen());
    world.WriteSettings();
    world.Publish("5.0.0.1", payload);
    auto agent = world.MakeAgent();
    testing::ScriptedMessageService messages;
    // The context refers to the agent, the state and the messages, so these outlive the three
    // wizards that use it one after another.
    const UpdatePageContext context{
        *agent, world.state, {}, messages, [](const QUrl&) { return true; }, 0};
    {
        CUpdatePropertySheet sheet(context);
        // QWizard enters its first page when it is first shown. Save does that here; the later
        // blocks call show themselves before next.
        Save(sheet, "update_start");
        // The second line without fields adds a major release to the offer, so the page is
        // pictured with its note as well.
        world.PublishList(QByteArray("5.0.0.1 sha256=") + testing::Sha256Hex(payload) +
                          " file=velmarq-update.deb\n6.0.0.0\n");
        sheet.next();
        ASSERT_TRUE(RunUntil([&] { return sheet.checkPage()->result() >= 0; }));
        Save(sheet, "update_check_newer");
        world.PublishSlowly(payload, 20000, 100);
        // Back and Next run the check once more, now against what was just published.
        sheet.back();
        sheet.next();
        ASSERT_TRUE(RunUntil([&] { return sheet.checkPage()->result() >= 0; }));
        sheet.next();
        // Waits for the bar to pass 100000, so that the picture shows a download under way and not
        // an empty bar.
        ASSERT_TRUE(RunUntil([&] { return sheet.downloadPage()->progress()->value() > 100000; }));
        Save(sheet, "update_downloading");
        // The slowed download gets a longer limit than the other waits.
        ASSERT_TRUE(RunUntil([&] { return sheet.downloadPage()->ended(); }, 30000));
        QApplication::processEvents();
        Save(sheet, "update_downloaded");
    }
    {
        // A loopback address is accepted by the address rules, so the picture shows a failed
        // connection and not a refused address.
        world.WriteSettings({{"UpdateServer", "http://127.0.0.1:1"}});
        CUpdatePropertySheet sheet(context);
        sheet.show();
        sheet.next();
        ASSERT_TRUE(RunUntil([&] { return sheet.checkPage()->result() >= 0; }));
        Save(sheet, "update_check_failed");
    }
    {
        // A download whose bytes do not match the published checksum: the page says so.
        world.WriteSettings();
        QByteArray other = payload;
        // One byte differs and the length stays the same, so nothing but the checksum can tell the
        // two files apart.
        other[0] = 'X';
        world.Publish("5.0.0.1", payload);
        testing::ScriptedAnswer answer;
        answer.body = other;
        // Comes after Publish, so the list keeps the right checksum while the altered file is what
        // the server sends.
        world.server.Serve("/upgrade/velmarq/velmarq-update.deb", answer);
        CUpdatePropertySheet sheet(context);
        sheet.show();
        sheet.next();
        ASSERT_TRUE(RunUntil([&] { return sheet.checkPage()->result() >= 0; }));
        sheet.next();
        ASSERT_TRUE(RunUntil([&] { return sheet.downloadPage()->ended(); }, 30000));
        QApplication::processEvents();
        Save(sheet, "update_download_failed");
    }
}

}  // namespace
}  // namespace velmarq::update
