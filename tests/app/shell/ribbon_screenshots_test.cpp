// Pictures of the ribbon and the status bar in a window, in several looks, for a person to look
// at; and the check that nothing on the ribbon is squeezed below the size it asks for.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>

#include <utility>

#include "app/shell/application_look.h"
#include "app/shell/ribbon_bar.h"
#include "app/shell/ribbon_layout.h"
#include "app/shell/ribbon_status_bar.h"
#include "tests/app/shell/ribbon_actions.h"

namespace velmarq::app {
namespace {

// Puts the ribbon and the status bar into a real main window, so that they are laid out and
// painted together. Each picture uses a new one, which keeps the state of one look out of the
// next.
class RibbonWindow {
  public:
    RibbonWindow() {
        // Both bars are made without a parent; the main window takes them over when they are set
        // and deletes them with itself.
        ribbon = new CBCGPRibbonBar1;
        layout = BuildRibbonLayout(*ribbon, actions.byId());
        window.setMenuWidget(ribbon);
        status = new CBCGPRibbonStatusBar1;
        status->BindCommands(&stop, actions[32793]);
        window.setStatusBar(status);
        auto* client = new QLabel;
        client->setAutoFillBackground(true);
        window.setCentralWidget(client);
        // As just after start: only opening a mailbox and the tools are at hand.
        for (const int id : {32793, 106, 32778, 32786, 32794}) {
            actions[id]->setEnabled(false);
        }
        window.resize(1280, 400);
    }

    // The order matters. The look is applied to the whole application before the ribbon marks it,
    // and the progress is set after the panes are shown because showing them puts it back to 0.
    // The events are processed last, so that layout and painting are done before anyone measures
    // or grabs the window.
    void ShowLook(int look) {
        ApplyApplicationLook(*qApp, look);
        ribbon->showLook(look);
        status->ShowProgressPanes(true);
        status->SetFolderText(QStringLiteral("Repairing Mails of Folder: Inbox"));
        status->SetProgress(40);
        window.show();
        QApplication::processEvents();
    }

    void Save(const QString& name) {
        const QString folder = QStringLiteral(VELMARQ_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        // A failed assertion leaves only this method, not the test that called it, so a test
        // saving several pictures goes on with the next one.
        ASSERT_TRUE(window.grab().save(folder + QLatin1Char('/') + name)) << name.toStdString();
    }

    // The actions come before the window so that they are destroyed after it. The window takes the
    // ribbon and the status bar with it, and their buttons refer to these actions.
    test::RibbonActions actions;
    QAction stop{QStringLiteral("Stop")};
    QMainWindow window;
    CBCGPRibbonBar1* ribbon;
    CBCGPRibbonStatusBar1* status;
    RibbonLayoutResult layout;
};

class RibbonScreenshots : public ::testing::Test {
  protected:
    // Style sheet and palette belong to the one application object and would carry over into later
    // tests. The windows are local to the test bodies, so they are already gone when this runs.
    void TearDown() override {
        qApp->setStyleSheet({});
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
};

TEST_F(RibbonScreenshots, FileCategoryInThreeLooks) {
    for (const int look : {32809, 32814, 32816}) {
        RibbonWindow shown;
        shown.ShowLook(look);
        shown.ribbon->setActiveCategory(shown.layout.homeCategory);
        QApplication::processEvents();
        shown.Save(QStringLiteral("ribbon_file_%1.png").arg(look));
    }
}

TEST_F(RibbonScreenshots, OtherCategories) {
    const std::pair<int, const char*> cases[] = {
        {32809, "view"}, {32810, "calendar"}, {32813, "help"}};
    for (const auto& [look, category] : cases) {
        RibbonWindow shown;
        shown.ShowLook(look);
        const QString name = QString::fromLatin1(category);
        for (int i = 0; i < shown.ribbon->categoryCount(); ++i) {
            // The table's lower-case names serve both to find the tab and to name the picture:
            // "view" matches the tab "View" and gives ribbon_view_32809.png.
            if (shown.ribbon->categoryName(i).toLower() == name) {
                shown.ribbon->setActiveCategory(i);
            }
        }
        QApplication::processEvents();
        shown.Save(QStringLiteral("ribbon_%1_%2.png").arg(name).arg(look));
    }
}

TEST_F(RibbonScreenshots, TheTwoMenus) {
    RibbonWindow shown;
    shown.ShowLook(32815);
    const std::pair<QMenu*, const char*> menus[] = {
        {shown.ribbon->styleMenu(), "ribbon_style_menu_32815.png"},
        {shown.ribbon->applicationMenu(), "ribbon_application_menu_32815.png"}};
    const QString folder = QStringLiteral(VELMARQ_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    for (const auto& [menu, name] : menus) {
        // The menus are grabbed without being opened, so nothing has styled or sized them yet.
        // They are polished first because the style affects the size that adjustSize works out.
        menu->ensurePolished();
        menu->adjustSize();
        EXPECT_TRUE(menu->grab().save(folder + QLatin1Char('/') + QLatin1String(name))) << name;
    }
}

TEST_F(RibbonScreenshots, NothingOnTheRibbonIsSqueezed) {
    for (const int look : {32809, 32810, 32814, 32816}) {
        RibbonWindow shown;
        shown.ShowLook(look);
        for (int category = 0; category < shown.ribbon->categoryCount(); ++category) {
            shown.ribbon->setActiveCategory(category);
            // Each category is brought to the front and its pending layout work finished before
            // measuring; otherwise the buttons could still have sizes from before they were shown.
            QApplication::processEvents();
            for (RibbonPanel* panel : shown.ribbon->panels(category)) {
                for (RibbonLargeButton* button : panel->buttons()) {
                    // A button narrower than its size hint would cut its label. The window is 1280
                    // wide, so this also checks that the fullest category fits into that width.
                    EXPECT_GE(button->width(), button->sizeHint().width())
                        << button->text().toStdString();
                    EXPECT_GE(button->height(), button->sizeHint().height())
                        << button->text().toStdString();
                }
            }
        }
        EXPECT_GE(shown.status->folderPane()->width(), shown.status->folderPane()->minimumWidth())
            << look;
    }
}

}  // namespace
}  // namespace velmarq::app
