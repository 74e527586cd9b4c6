// The About dialog and the licence agreement: their texts, the links' colours and what they open,
// the agreement line by line, F1, and the frame's About command.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include "app/common/app_identity.h"
#include "app/shell/about_dlg.h"
#include "app/shell/eula_dlg.h"
#include "app/shell/help_window.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/modal_driver.h"

namespace velmarq::app {
namespace {

// Checks the About dialog, the licence agreement and the frame's About command by clicking real
// widgets. The dialog is given its addresses and a callable that opens a URL; Opener supplies that
// callable and keeps what it receives, so a click is judged by what reached it and by the colour
// the link took. A modal window holds up the code that shows it, so the checks on one are handed
// to WhenModalShows before the button or command is triggered. The agreement is checked first as a
// function from bytes to lines, then as the list built from them.
const QColor kBlue(0, 0, 255);
const QColor kPurple(128, 0, 128);

// The callable from fn() keeps a pointer to this object, so an Opener must stay where it is and
// outlive the dialog using it; the tests declare it before the dialog for that reason.
struct Opener {
    std::vector<QUrl> opened;
    bool succeeds = true;
    std::function<bool(const QUrl&)> fn() {
        return [this](const QUrl& url) {
            // Recorded before the result is returned, so a failed opening still counts as one
            // attempt: the sales case with `succeeds` false expects one entry and a blue link.
            opened.push_back(url);
            return succeeds;
        };
    }
};

// Matches the whole text of a label at any depth. Hidden labels count too, so a true result means
// that the label exists, not that it can be seen.
bool HasLabel(const QWidget& dialog, const QString& text) {
    const auto labels = dialog.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [&](const QLabel* label) { return label->text() == text; });
}

TEST(AboutDialog, ShowsTheProductAndItsVersion) {
    EXPECT_STREQ(ProgramVersion(), "5.0.0.0");
    Opener opener;
    CAboutDlg about({"https://example.com", "https://example.com/t", ""}, opener.fn());
    EXPECT_EQ(about.windowTitle(), "About Corvane Kestrel Outlook PST Repair");
    for (const char* text : {"Corvane Kestrel Outlook PST Repair", "Product Information", "Name :",
                             "Version :", "5.0.0.0", "Build Number :", "-------------------------",
                             "System Information", "Operating System :", "Service Pack :"})
        EXPECT_TRUE(HasLabel(about, QString::fromLatin1(text))) << text;
    // A heading with nothing under it is not shown.
    EXPECT_FALSE(HasLabel(about, QStringLiteral("Reach Us")));
    EXPECT_EQ(about.licenseButton()->text(), "License Agreement");
}

TEST(AboutDialog, KernelVersionAsTheVersionLineShowsIt) {
    // The result has three numbers: a missing one becomes 0 ("6.1" gives "6.1.0"), what follows
    // the digits of the third is dropped ("4.19.0rc1" gives "4.19.0"), and text without numbers
    // gives "0.0.0".
    const struct {
        const char* kernel;
        const char* shown;
    } cases[] = {{"6.1.0-13-amd64", "6.1.0"},
                 {"5.10.197", "5.10.197"},
                 {"6.18.44", "6.18.44"},
                 {"6.1", "6.1.0"},
                 {"", "0.0.0"},
                 {"x.y.z", "0.0.0"},
                 {"4.19.0rc1", "4.19.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(KernelVersionText(QString::fromLatin1(c.kernel)), c.shown) << c.kernel;
}

TEST(AboutDialog, LinksOpenOnlyWebAddressesAndShowWhatWasVisited) {
    // `opens` tells whether the opener is called at all, `succeeds` what it returns, and `purple`
    // the colour after the click.
    const struct {
        AboutLinks links;
        CAboutDlg::Link click;
        bool opens;
        bool succeeds;
        bool purple;
    } cases[] = {
        // The home-page link is marked before it opens, with or without an address.
        {{"", "", "https://s.example"}, CAboutDlg::kHomePage, false, true, true},
        {{"https://h.example", "", ""}, CAboutDlg::kHomePage, true, true, true},
        // The ticket link is never marked.
        {{"", "https://t.example", ""}, CAboutDlg::kTicket, true, true, false},
        // The sales link is marked only once it opened.
        {{"", "", "https://s.example"}, CAboutDlg::kSales, true, true, true},
        {{"", "", "https://s.example"}, CAboutDlg::kSales, true, false, false},
        {{"", "", "file:///etc/passwd"}, CAboutDlg::kSales, false, true, false},
    };
    for (const auto& c : cases) {
        Opener opener;
        opener.succeeds = c.succeeds;
        CAboutDlg about(c.links, opener.fn());
        // isVisible() is true only inside a shown window, so without this the sales link would
        // count as invisible in each case.
        about.show();
        // Visibility depends on the address being non-empty, not on its scheme: the file: address
        // shows a link whose click opens nothing.
        EXPECT_EQ(about.link(CAboutDlg::kSales)->isVisible(), !c.links.sales.empty());
        QTest::mouseClick(about.link(c.click), Qt::LeftButton);
        EXPECT_EQ(opener.opened.size(), c.opens ? 1u : 0u) << c.click;
        EXPECT_EQ(about.linkColour(c.click), c.purple ? kPurple : kBlue) << c.click;
        EXPECT_TRUE(
            about.link(c.click)->styleSheet().contains((c.purple ? kPurple : kBlue).name()));
        // Opened again, every link is blue.
        CAboutDlg again(c.links, opener.fn());
        // The first dialog still exists here with its visited link, so blue in the second shows
        // that the colour belongs to one dialog and is not shared.
        for (auto link : {CAboutDlg::kHomePage, CAboutDlg::kTicket, CAboutDlg::kSales})
            EXPECT_EQ(again.linkColour(link), kBlue);
    }
}

TEST(AboutDialog, F1OpensTheHelpPageAtItsStart) {
    Opener opener;
    CAboutDlg about({}, opener.fn());
    about.show();
    QTest::keyClick(&about, Qt::Key_F1);
    // The help window has to be a direct child of the dialog, which also means that it is
    // destroyed with it.
    auto* help = about.findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->verticalScrollBar()->value(), 0);
}

TEST(AboutDialog, LicenseButtonShowsTheAgreement) {
    Opener opener;
    CAboutDlg about({}, opener.fn());
    about.show();
    QString title;
    // Stays -1 if the agreement never appears, which no line count can equal.
    int rows = -1;
    testing::WhenModalShows(
        [&](QWidget* shown) {
            // Title and row count are copied out while the window exists; accepting it then ends
            // its modal loop, without which the click below would not return.
            title = shown->windowTitle();
            rows = shown->findChild<QTreeWidget*>()->topLevelItemCount();
            static_cast<QDialog*>(shown)->accept();
        },
        &about);
    about.licenseButton()->click();
    EXPECT_EQ(title, "End User License Agreement");
    EXPECT_EQ(rows, EulaLines(res::EulaText()).size());
    // Equality alone would also hold for an empty text with no rows, so the count has to be
    // plausible too.
    EXPECT_GT(rows, 10);
    EXPECT_LE(rows, 60);
}

TEST(LicenseAgreement, LinesOfTheText) {
    // A line feed ends a line rather than separating two, so "\n" is one empty line and "" is
    // none. A carriage return is dropped just before a line feed but kept elsewhere, and the
    // single byte E9 is read as é, which would not be valid UTF-8.
    const struct {
        QByteArray text;
        QStringList lines;
    } cases[] = {
        {"one\ntwo\nthree\n", {"one", "two", "three"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\n\nthree", {"one", "", "three"}},
        {"caf\xe9\n", {QString::fromUtf8("café")}},
        {"", {}},
        {"\n", {""}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EulaLines(c.text), c.lines) << c.text.toStdString();
}

TEST(LicenseAgreement, EveryLineIsARowBlackOnGrey) {
    CMyEULADlg agreement(nullptr, "first\r\n\r\nthird \xe9\n");
    EXPECT_EQ(agreement.windowTitle(), "End User License Agreement");
    QTreeWidget* list = agreement.list();
    EXPECT_TRUE(list->isHeaderHidden());
    EXPECT_EQ(list->headerItem()->text(0), "ID");
    EXPECT_EQ(list->columnWidth(0), 505);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const QStringList expected = {"first", "", QString::fromUtf8("third é")};
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        EXPECT_EQ(item->text(0), expected[i]);
        EXPECT_EQ(item->foreground(0).color(), QColor(Qt::black));
        EXPECT_EQ(item->background(0).color(), QColor(170, 170, 170));
    }
    const auto buttons = agreement.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Close");
}

class AboutCommandTest : public testing::MainFrameTest {};

TEST_F(AboutCommandTest, TheFramesAboutCommandShowsItsLinks) {
    CMainFrame& made = Make();
    // Set before the command is triggered, because the dialog takes its links from the frame's
    // state.
    made.state().m_strHomePageUrl = "https://home.example";
    made.state().m_strTicketUrl = "https://ticket.example";
    made.state().m_strSalesUrl = "";
    bool shown = false;
    testing::WhenModalShows([&](QWidget* dialog) {
        auto* about = qobject_cast<CAboutDlg*>(dialog);
        ASSERT_NE(about, nullptr);
        shown = true;
        EXPECT_EQ(about->link(CAboutDlg::kHomePage)->text(), "https://home.example");
        EXPECT_FALSE(about->link(CAboutDlg::kSales)->isVisible());
        QTest::mouseClick(about->link(CAboutDlg::kTicket), Qt::LeftButton);
        about->accept();
    });
    made.command(57664)->trigger();
    EXPECT_TRUE(shown);
    // The whole list is compared, so showing the dialog must not open the home page by itself.
    EXPECT_EQ(opened, std::vector<std::string>{"https://ticket.example"});
}

}  // namespace
}  // namespace velmarq::app
