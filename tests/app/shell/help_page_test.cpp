// The help page says what each scan does and when to take which, describes every part of the
// window in a section of its own, and only what the program does.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <map>
#include <vector>

#include "res/help_page.h"

namespace velmarq {
namespace {

// The page's sections by their anchors, as plain text.
std::map<QString, QString> Sections() {
    const QUrl url = res::HelpTopicUrl(res::kHelpStartTopic);
    QFile file(QLatin1Char(':') + url.path());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << url.toString().toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    const QRegularExpression anchor(QStringLiteral("<a name=\"([a-z]+)\">"));
    std::map<QString, QString> sections;
    auto match = anchor.globalMatch(html);
    QString name;
    qsizetype from = 0;
    const auto close = [&](qsizetype to) {
        if (name.isEmpty())
            return;
        QTextDocument document;
        document.setHtml(html.mid(from, to - from));
        sections[name] = document.toPlainText().simplified();
    };
    while (match.hasNext()) {
        const auto found = match.next();
        close(found.capturedStart());
        name = found.captured(1);
        from = found.capturedEnd();
    }
    close(html.size());
    return sections;
}

TEST(HelpPage, EachScanIsDescribedAsItWorks) {
    const auto sections = Sections();
    ASSERT_TRUE(sections.count(QStringLiteral("scan")));
    ASSERT_TRUE(sections.count(QStringLiteral("advance")));
    const QString normal = sections.at(QStringLiteral("scan"));
    const QString advance = sections.at(QStringLiteral("advance"));
    // The normal scan reads every part of the file and builds the tree again from what it finds.
    for (const char* says : {"whole file", "piece by piece", "rebuilds", "damaged"})
        EXPECT_TRUE(normal.contains(QLatin1String(says), Qt::CaseInsensitive)) << says;
    // "Advance Scan" follows the file's own trees from its header, past damaged pages.
    for (const char* says : {"Advance Scan", "header", "own", "damaged pages", "faster"})
        EXPECT_TRUE(advance.contains(QLatin1String(says), Qt::CaseInsensitive)) << says;
    for (const char* wrong : {"piece by piece", "takes longer"})
        EXPECT_FALSE(advance.contains(QLatin1String(wrong), Qt::CaseInsensitive)) << wrong;
    // When to take which.
    EXPECT_TRUE(advance.contains(QLatin1String("use the normal scan"), Qt::CaseInsensitive));
    EXPECT_TRUE(advance.contains(QLatin1String("use Advance Scan"), Qt::CaseInsensitive));
}

TEST(HelpPage, OnlyWhatTheProgramDoesIsDescribed) {
    QString page;
    for (const auto& [name, text] : Sections())
        page += text + QLatin1Char(' ');
    for (const char* does :
         {"Select Outlook Mailbox", "Select Outlook File", "Find Outlook File", "Start", "Stop",
          "Advance Scan", "check box", "Lost&Found", "Log Report", "Save Log", "Style", "F1"})
        EXPECT_TRUE(page.contains(QLatin1String(does))) << does;
    for (const char* missing : {"saved .pst", "saves them", "repairs the file in place"})
        EXPECT_FALSE(page.contains(QLatin1String(missing), Qt::CaseInsensitive)) << missing;
}

// Every view, the previews, saving, "Find Message" and updates have a section of their own.
TEST(HelpPage, EveryPartOfTheWindowIsDescribed) {
    const auto sections = Sections();
    const struct {
        const char* section;
        std::vector<const char*> says;
    } cases[] = {
        {"views",
         {"Calendar", "Contacts", "Tasks", "Notes", "Journal", "Switch Reading Pane", "Today",
          "Go to Date", "read it again from the damaged file"}},
        {"find", {"Find Message", "sender", "subject", "right-click"}},
        {"save",
         {"Save Repaired File", "PST", "MSG", "EML", "RTF", "HTML", "PDF", "never changed"}},
        {"updates", {"Update Wizard", "Tools", "says why"}},
        {"more", {"Where the program is set up with their addresses"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sections.count(QLatin1String(c.section))) << c.section;
        const QString& text = sections.at(QLatin1String(c.section));
        for (const char* says : c.says)
            EXPECT_TRUE(text.contains(QLatin1String(says))) << c.section << ": " << says;
    }
}

}  // namespace
}  // namespace velmarq
