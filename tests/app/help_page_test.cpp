// The help page says what each scan does and when to take which, and describes only what the
// program does: nothing of saving or of a reading pane.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <map>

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
    for (const char* missing : {"Save Repaired File", "reading pane", "Save As", "saved .pst",
                                "MSG", "EML", "PDF", "saves them"})
        EXPECT_FALSE(page.contains(QLatin1String(missing), Qt::CaseInsensitive)) << missing;
}

}  // namespace
}  // namespace velmarq
