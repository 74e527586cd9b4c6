// The update agent against a loopback server: each answer the server may give, what the check
// and the download make of it, and what is left in the download folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>

#include <unistd.h>

#include "tests/update/update_world.h"
#include "update/update_rules.h"

namespace velmarq::update {
namespace {

using testing::CheckNow;
using testing::DownloadNow;
using testing::ScriptedAnswer;

// 29 bytes repeated 300 times make 8700. That is enough for the slow answers to arrive in several
// pieces and for a cut at 1000 bytes to fall well inside.
const QByteArray kPayload = QByteArray("a package of the new version\n").repeated(300);

// Each test gets its own world of server, settings and folders. The program is moved into an empty
// folder for the test's duration, and the teardown checks that the folder is still empty.
class AutoUpdaterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.server.Listen());
        // Nothing may be written where the program runs.
        ASSERT_TRUE(QDir().mkpath(world.folder.filePath("cwd")));
        // Read before the change, as it is needed to go back afterwards.
        m_oldCwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(world.folder.filePath("cwd")));
        world.WriteSettings();
    }
    void TearDown() override {
        // Hidden entries are listed too, so a stray dot file also fails the test. The teardown
        // runs after a failed test as well.
        EXPECT_TRUE(QDir(world.folder.filePath("cwd"))
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                        .isEmpty());
        // The process leaves the folder before the world that holds it is destroyed.
        QDir::setCurrent(m_oldCwd);
    }

    testing::UpdateWorld world;
    QString m_oldCwd;
};

TEST_F(AutoUpdaterTest, ChecksWhatTheServerPublishes) {
    // Sixty-four hexadecimal digits have the form of a SHA-256 sum. No package is fetched in this
    // test, so they need not match one.
    const QString offer = QStringLiteral(" sha256=%1 file=a.deb").arg(QString(64, 'b'));
    const struct {
        QByteArray list;
        int result;
        const char* shown;
    } cases[] = {
        {("5.0.0.1" + offer + "\n").toLatin1(), UPDATE_CHECK_NEWER, "5.0.0.1"},
        {("5.0.0.0" + offer + "\n").toLatin1(), UPDATE_CHECK_CURRENT, ""},
        {("4.9.0.0" + offer + "\n").toLatin1(), UPDATE_CHECK_CURRENT, ""},
        {("5.0.0.1" + offer + "\r\n6.0.0.0\r\n").toLatin1(), UPDATE_CHECK_NEWER_AND_MAJOR,
         "5.0.0.1"},
        {("5.0.0.1" + offer + "\n4.0.0.0\n").toLatin1(), UPDATE_CHECK_NEWER, "5.0.0.1"},
        {("5.a.0.1" + offer + "\n").toLatin1(), UPDATE_CHECK_BAD_LIST, ""},
        {"", UPDATE_CHECK_BAD_LIST, ""},
        {"<html><body>Welcome</body></html>", UPDATE_CHECK_BAD_LIST, ""},
        {"5.0.0.1 file=a.deb\n", UPDATE_CHECK_BAD_LIST, ""},
        // Only the first 4096 bytes are read.
        {("5.0.0.1" + offer + "\n").toLatin1() + QByteArray(100000, 'x'), UPDATE_CHECK_NEWER,
         "5.0.0.1"},
    };
    // One agent runs through all the cases. A bad or current list after a good one must therefore
    // clear the version offered before.
    auto agent = world.MakeAgent();
    for (const auto& c : cases) {
        world.PublishList(c.list);
        // The message is cut to 80 bytes because one of the lists is over 100,000 bytes long.
        EXPECT_EQ(CheckNow(*agent), c.result) << c.list.left(80).toStdString();
        EXPECT_EQ(agent->m_szNewVersion, QString::fromLatin1(c.shown));
    }
    // A check alone leaves no file behind, whatever the list said.
    EXPECT_TRUE(world.downloadedFiles().isEmpty());
}

TEST_F(AutoUpdaterTest, FailedFetchesAndRefusedSettings) {
    auto agent = world.MakeAgent();
    const struct {
        std::map<QString, QString> settings;
        ScriptedAnswer answer;
        int result;
        // Tells whether the server sees a request at all. Refused settings must stop the check
        // before anything is sent, while a refused redirect still costs the first request.
        bool asks;
    } cases[] = {
        {{},
         [] {
             // The error page has a body, so this would end as a bad list instead of a failed
             // fetch if the status were not looked at first.
             ScriptedAnswer a;
             a.status = 404;
             a.body = "no";
             return a;
         }(),
         UPDATE_CHECK_FETCH_FAILED,
         true},
        {{},
         [] {
             ScriptedAnswer a;
             a.status = 500;
             return a;
         }(),
         UPDATE_CHECK_FETCH_FAILED,
         true},
        {{},
         testing::RedirectTo("http://127.0.0.1:1/upgrade/velmarq/velmarq.txt"),
         UPDATE_CHECK_FETCH_FAILED,
         true},
        {{},
         testing::RedirectTo("http://localhost:" + QByteArray::number(world.server.port()) + "/x"),
         UPDATE_CHECK_FETCH_FAILED,
         true},
        {{{"UpdateServer", "http://updates.example.com"}}, {}, UPDATE_CHECK_OFFLINE, false},
        {{{"UpdateServer", ""}}, {}, UPDATE_CHECK_OFFLINE, false},
        {{{"UpdateServer", world.server.root() + "/upgrade"}}, {}, UPDATE_CHECK_OFFLINE, false},
        {{{"Version", ""}}, {}, UPDATE_CHECK_NO_VERSION, false},
        {{{"Version", "5.x"}}, {}, UPDATE_CHECK_NO_VERSION, false},
        {{{"ExeName", "../velmarq"}}, {}, UPDATE_CHECK_FETCH_FAILED, false},
        {{{"ExeName", ""}}, {}, UPDATE_CHECK_FETCH_FAILED, false},
    };
    // Both redirects name another origin: one a different port, the other the server's own port
    // under the name localhost. The same port is not enough; the host must match as written.
    for (const auto& c : cases) {
        world.WriteSettings(c.settings);
        world.server.Serve("/upgrade/velmarq/velmarq.txt", c.answer);
        // The server keeps its requests from case to case, so each case compares with the count
        // before it.
        const qsizetype before = world.server.requests().size();
        EXPECT_EQ(CheckNow(*agent), c.result);
        EXPECT_EQ(world.server.requests().size() > before, c.asks);
    }
}

TEST_F(AutoUpdaterTest, SameOriginRedirectIsFollowed) {
    world.Publish("5.0.0.1", kPayload);
    ScriptedAnswer list;
    list.body =
        QByteArray("5.0.0.1 sha256=") + testing::Sha256Hex(kPayload) + " file=velmarq-update.deb\n";
    world.server.Serve("/moved", list);
    // This replaces the list that Publish put at the usual path, so the offer can be read only by
    // following the redirect.
    world.server.Serve("/upgrade/velmarq/velmarq.txt", testing::RedirectTo("/moved"));
    auto agent = world.MakeAgent();
    EXPECT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
    // The newer version alone would not show which path was read; the last request does.
    EXPECT_EQ(world.server.requests().last(), "/moved");
}

TEST_F(AutoUpdaterTest, InstalledVersionDefaultsToTheProgramsOwn) {
    auto agent = world.MakeAgent();
    // A bare version without checksum or file name is enough here, because an equal version offers
    // nothing to download.
    world.PublishList("5.0.0.0\n");
    EXPECT_EQ(CheckNow(*agent), UPDATE_CHECK_CURRENT);
    world.WriteSettings({{"Version", "4.2"}});
    world.Publish("5.0.0.0", kPayload);
    EXPECT_EQ(CheckNow(*agent), UPDATE_CHECK_NEW_MAJOR);
}

TEST_F(AutoUpdaterTest, DownloadIsVerifiedAndKeptUnderItsName) {
    world.Publish("5.0.0.1", kPayload);
    auto agent = world.MakeAgent();
    // The download works from the offer that this check stores in the agent, so it has to succeed
    // first.
    ASSERT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
    // Left by an earlier download.
    QDir().mkpath(world.downloads());
    // The folder is made before the agent needs it, with access for its owner alone, as the check
    // further down also demands.
    QFile::setPermissions(world.downloads(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The stale part has another name than the new package. It must be gone afterwards, since the
    // folder is expected to hold the package and nothing else.
    QFile old(world.downloads() + "/old.part");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    std::vector<DownloadProgress> progress;
    QObject::connect(agent.get(), &CAutoUpdater::downloadProgress,
                     [&](const DownloadProgress& p) { progress.push_back(p); });
    EXPECT_EQ(DownloadNow(*agent), UPDATE_DOWNLOAD_OK);
    EXPECT_EQ(world.downloadedFiles(), QStringList{"velmarq-update.deb"});
    const QString path = world.downloads() + "/velmarq-update.deb";
    // The path is handed on through the shared state; the failing downloads below must leave it
    // empty.
    EXPECT_EQ(world.state.m_strInstallerPath, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kPayload);
    // The mask picks out the owner's execute bit and the read and execute bits of others. An empty
    // result means that none of them is set.
    EXPECT_EQ(
        QFileInfo(path).permissions() & (QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther),
        QFile::Permissions());
    EXPECT_EQ(QFileInfo(world.downloads()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    ASSERT_FALSE(progress.empty());
    // The last report must reach the full 8700 bytes, with the length the server announced.
    EXPECT_EQ(progress.back().received, kPayload.size());
    EXPECT_EQ(progress.back().length, kPayload.size());
    // One request for the download.
    EXPECT_EQ(world.server.requests().count("/upgrade/velmarq/velmarq-update.deb"), 1);
}

TEST_F(AutoUpdaterTest, FailedDownloadsLeaveNothing) {
    // Starts from a good answer and lets each case change it, so a failure comes from that one
    // difference.
    const auto answer = [](auto change) {
        ScriptedAnswer a;
        a.body = kPayload;
        change(a);
        return a;
    };
    const struct {
        const char* what;
        ScriptedAnswer answer;
        int result;
    } cases[] = {
        {"not found", answer([](ScriptedAnswer& a) { a.status = 404; }), UPDATE_DOWNLOAD_FAILED},
        {"cut short", answer([](ScriptedAnswer& a) { a.closeAfter = 1000; }),
         UPDATE_DOWNLOAD_FAILED},
        {"other bytes", answer([](ScriptedAnswer& a) { a.body[5] = '!'; }),
         UPDATE_DOWNLOAD_BAD_CHECKSUM},
        {"redirect elsewhere",
         testing::RedirectTo("http://127.0.0.1:1/upgrade/velmarq/velmarq-update.deb"),
         UPDATE_DOWNLOAD_FAILED},
        {"too large", answer([](ScriptedAnswer& a) {
             // The server's own length is switched off so that the header added by hand is the one
             // sent. It announces 2,000,000,000 bytes over a body of 8700.
             a.sendLength = false;
             a.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("2000000000")));
         }),
         UPDATE_DOWNLOAD_FAILED},
    };
    // The list keeps the right checksum while the package behind it is replaced. In the case of
    // other bytes a single byte differs and the length is the same, so the checksum alone can
    // tell.
    for (const auto& c : cases) {
        world.Publish("5.0.0.1", kPayload);
        world.server.Serve("/upgrade/velmarq/velmarq-update.deb", c.answer);
        // A fresh agent per case keeps one failure from affecting the next.
        auto agent = world.MakeAgent();
        ASSERT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
        EXPECT_EQ(DownloadNow(*agent), c.result) << c.what;
        EXPECT_TRUE(world.downloadedFiles().isEmpty()) << c.what;
        // An empty path keeps a failed download from being taken for an installer.
        EXPECT_TRUE(world.state.m_strInstallerPath.isEmpty()) << c.what;
    }
}

TEST_F(AutoUpdaterTest, DownloadWithoutLengthCompletes) {
    world.PublishSlowly(kPayload, 1000, 0, false);
    auto agent = world.MakeAgent();
    ASSERT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
    DownloadProgress last;
    QObject::connect(agent.get(), &CAutoUpdater::downloadProgress,
                     [&](const DownloadProgress& p) { last = p; });
    EXPECT_EQ(DownloadNow(*agent), UPDATE_DOWNLOAD_OK);
    // Without an announced length the reports say -1, while the received count still rises to the
    // full size.
    EXPECT_EQ(last.length, -1);
    EXPECT_EQ(last.received, kPayload.size());
    EXPECT_EQ(world.downloadedFiles(), QStringList{"velmarq-update.deb"});
}

// A download without a length that runs on: written out as it comes, stopped at the limit.
TEST_F(AutoUpdaterTest, EndlessDownloadStopsAtTheLimit) {
    // The limit is 1,048,576 bytes and the body eight times that. In pieces of 65,536 bytes the
    // limit is reached after sixteen, long before the body ends.
    const qint64 limit = 1 << 20;
    ScriptedAnswer endless;
    endless.body = QByteArray(8 << 20, 'x');
    endless.sendLength = false;
    endless.chunkSize = 64 * 1024;
    // The list gets the checksum of the whole endless body, so the download can fail by its size
    // and not by a wrong sum.
    world.Publish("5.0.0.1", endless.body);
    world.server.Serve("/upgrade/velmarq/velmarq-update.deb", endless);
    UpdaterOptions options;
    options.downloadLimit = limit;
    auto agent = world.MakeAgent(options);
    ASSERT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
    qint64 largestGap = 0;
    qint64 last = 0;
    QObject::connect(agent.get(), &CAutoUpdater::downloadProgress, [&](const DownloadProgress& p) {
        // A new QFileInfo for each report reads the size from the disk instead of a remembered
        // one.
        const QFileInfo part(world.downloads() + "/velmarq-update.deb.part");
        // Measures how many reported bytes are not yet in the part file. Zero at the end means
        // that no report ran ahead of the disk, so the download was not gathered in memory.
        largestGap = std::max(largestGap, p.received - part.size());
        last = p.received;
    });
    EXPECT_EQ(DownloadNow(*agent), UPDATE_DOWNLOAD_FAILED);
    // Several failures share one result code; the text shows that the limit was the reason.
    EXPECT_EQ(agent->failureText(), "The download was larger than allowed.");
    EXPECT_LE(last, limit);
    EXPECT_EQ(largestGap, 0);
    EXPECT_TRUE(world.downloadedFiles().isEmpty());
    EXPECT_TRUE(world.state.m_strInstallerPath.isEmpty());
}

TEST_F(AutoUpdaterTest, RefusedDownloads) {
    world.Publish("5.0.0.1", kPayload);
    auto agent = world.MakeAgent();
    // Without a check that offered something.
    EXPECT_EQ(DownloadNow(*agent), UPDATE_DOWNLOAD_NO_REQUEST);
    ASSERT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
    // The settings change after a good check. The download has to read them again, or it would
    // still go to the server that made the offer.
    world.WriteSettings({{"UpdateServer", "http://updates.example.com"}});
    EXPECT_EQ(DownloadNow(*agent), UPDATE_DOWNLOAD_OFFLINE);
    world.WriteSettings({{"ExeName", "a/b"}});
    EXPECT_EQ(DownloadNow(*agent), UPDATE_DOWNLOAD_NO_REQUEST);
    // The package was there to be had all along, so a count of zero shows that each refusal came
    // before any request.
    EXPECT_EQ(world.server.requests().count("/upgrade/velmarq/velmarq-update.deb"), 0);
}

TEST_F(AutoUpdaterTest, DownloadFolderThatIsALinkIsRefused) {
    world.Publish("5.0.0.1", kPayload);
    const QString elsewhere = world.folder.filePath("elsewhere");
    QDir().mkpath(elsewhere);
    // The link can be made only if the folder it is to stand in exists.
    QDir().mkpath(world.folder.filePath("cache"));
    ASSERT_EQ(
        ::symlink(elsewhere.toLocal8Bit().constData(), world.downloads().toLocal8Bit().constData()),
        0);
    auto agent = world.MakeAgent();
    ASSERT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
    EXPECT_EQ(DownloadNow(*agent), UPDATE_DOWNLOAD_FAILED);
    // The result alone would not show where bytes went. The link's target must still be empty, so
    // nothing was written through it.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(AutoUpdaterTest, AbortStopsTheDownloadAndRemovesItsPart) {
    world.PublishSlowly(kPayload, 500, 100);
    auto agent = world.MakeAgent();
    ASSERT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
    // No result code has come yet; the wait below ends when the abort is reported.
    int result = -1;
    QObject::connect(agent.get(), &CAutoUpdater::downloadFinished, [&](int r) { result = r; });
    QObject::connect(agent.get(), &CAutoUpdater::downloadProgress, [&](const DownloadProgress& p) {
        // Waits for the first bytes, so that there is a part file to remove. The second condition
        // keeps a later report from aborting again once the download has stopped.
        if (p.received > 0 && agent->downloading())
            agent->Abort();
    });
    // Returns while the download is still running; the event loop in RunUntil then delivers the
    // progress that triggers the abort.
    agent->DownloadUpdate();
    ASSERT_TRUE(testing::RunUntil([&] { return result == UPDATE_DOWNLOAD_ABORTED; }));
    EXPECT_TRUE(world.downloadedFiles().isEmpty());
    EXPECT_TRUE(world.state.m_strInstallerPath.isEmpty());
}

TEST_F(AutoUpdaterTest, SecondDownloadWhileOneRunsIsRefused) {
    world.PublishSlowly(kPayload, 2000, 50);
    auto agent = world.MakeAgent();
    ASSERT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
    std::vector<int> results;
    QObject::connect(agent.get(), &CAutoUpdater::downloadFinished,
                     [&](int r) { results.push_back(r); });
    agent->DownloadUpdate();
    // Called before the event loop has run, so the first download cannot have finished.
    agent->DownloadUpdate();
    ASSERT_TRUE(testing::RunUntil([&] { return results.size() == 2; }));
    // The refusal is reported first, and the running download still ends well. Both results come
    // through the same signal, so the order is what tells them apart.
    EXPECT_EQ(results, (std::vector<int>{UPDATE_DOWNLOAD_NO_REQUEST, UPDATE_DOWNLOAD_OK}));
}

TEST_F(AutoUpdaterTest, SilentServerTimesOut) {
    world.PublishSlowly(kPayload, 100, 3000);
    UpdaterOptions options;
    // Far shorter than the pauses of the slow answer. The list is still read in time, so the check
    // passes and the timeout strikes during the download.
    options.transferTimeoutMs = 300;
    auto agent = world.MakeAgent(options);
    ASSERT_EQ(CheckNow(*agent), UPDATE_CHECK_NEWER);
    EXPECT_EQ(DownloadNow(*agent), UPDATE_DOWNLOAD_FAILED);
    EXPECT_TRUE(world.downloadedFiles().isEmpty());
}

TEST_F(AutoUpdaterTest, HttpsNeedsATrustedCertificate) {
    QSslCertificate certificate;
    QSslKey key;
    ASSERT_TRUE(testing::MakeTestCertificate(world.folder.path(), certificate, key));
    testing::LoopbackHttpServer tls;
    // A second server, apart from the world's plain one; the settings are pointed at it once its
    // address is known.
    ASSERT_TRUE(tls.ListenTls(certificate, key));
    ScriptedAnswer list;
    list.body =
        QByteArray("5.0.0.1 sha256=") + testing::Sha256Hex(kPayload) + " file=velmarq-update.deb\n";
    tls.Serve("/upgrade/velmarq/velmarq.txt", list);
    world.WriteSettings({{"UpdateServer", tls.root()}});

    UpdaterOptions trusted;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the whole list of authorities with the test's certificate, for this agent's
    // configuration and not for the process.
    configuration.setCaCertificates({certificate});
    trusted.tls = configuration;
    EXPECT_EQ(CheckNow(*world.MakeAgent(trusted)), UPDATE_CHECK_NEWER);
    // The same server and list with the default authorities: the handshake fails, so it is a
    // failed fetch and the list is not read.
    EXPECT_EQ(CheckNow(*world.MakeAgent()), UPDATE_CHECK_FETCH_FAILED);
    // The files of the certificate are the test's own.
    QFile::remove(world.folder.filePath("cert.pem"));
    QFile::remove(world.folder.filePath("key.pem"));
}

}  // namespace
}  // namespace velmarq::update
