// The help page: it opens at its topics, its own links move within it, and only web and mail
// addresses leave it, on a click.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/shell/help_window.h"
#include "app/shell/web_links.h"
#include "res/help_page.h"

namespace velmarq::app {
namespace {

TEST(HelpWindow, LinksAreSortedByWhatTheyMayDo) {
    const struct {
        const char* link;
        HelpLinkAction expected;
    } cases[] = {
        {"#import", HelpLinkAction::MoveInPage},
        {"https://example.com/support", HelpLinkAction::OpenOutside},
        {"HTTP://example.com/", HelpLinkAction::OpenOutside},
        {"mailto:help@example.com", HelpLinkAction::OpenOutside},
        {"http:///no-host", HelpLinkAction::Ignore},
        {"file:///etc/passwd", HelpLinkAction::Ignore},
        {"javascript:alert(1)", HelpLinkAction::Ignore},
        {"ftp://example.com/x", HelpLinkAction::Ignore},
        {"other.html", HelpLinkAction::Ignore},
        {"", HelpLinkAction::Ignore},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyHelpLink(QUrl(QString::fromLatin1(c.link))), c.expected) << c.link;
}

// Escape closes the window, from the page too; the next topic shows it again.
TEST(HelpWindow, EscapeClosesIt) {
    QWidget owner;
    CHelpWindow* help =
        ShowHelpTopic(&owner, res::kHelpStartTopic, [](const QUrl&) { return true; });
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    QTest::keyClick(help->browser(), Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(ShowHelpTopic(&owner, res::kHelpStartTopic), help);
    EXPECT_TRUE(help->isVisible());
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
}

TEST(HelpWindow, TopicsOpenThePageAtTheirPlaceInOneWindow) {
    QWidget owner;
    owner.resize(800, 600);
    std::vector<QUrl> opened;
    CHelpWindow* start = ShowHelpTopic(&owner, res::kHelpStartTopic, [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible());
    const QString text = start->browser()->document()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Advance Scan")));
    EXPECT_TRUE(text.contains(QStringLiteral("Log Report")));
    EXPECT_EQ(start->browser()->verticalScrollBar()->value(), 0);

    CHelpWindow* import = ShowHelpTopic(&owner, res::kHelpImportTopic);
    EXPECT_EQ(import, start);
    EXPECT_GT(import->browser()->verticalScrollBar()->value(), 0);

    // A click on a link out of the page goes to the opener; one of no allowed kind goes nowhere.
    emit import->browser()->anchorClicked(QUrl(QStringLiteral("https://example.com/kb")));
    emit import->browser()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.com/kb")));
    // Back to the start.
    ShowHelpTopic(&owner, res::kHelpStartTopic);
    EXPECT_EQ(import->browser()->verticalScrollBar()->value(), 0);
}

TEST(HelpWindow, UnknownTopicsOpenTheStart) {
    EXPECT_EQ(res::HelpTopicUrl(9999), res::HelpTopicUrl(res::kHelpStartTopic));
    EXPECT_EQ(res::HelpTopicUrl(res::kHelpImportTopic).fragment(), QStringLiteral("import"));
}

}  // namespace
}  // namespace velmarq::app
