// The folder tree as a widget, offscreen: its model under Qt's model tester, clicks before the load
// has ended, while a worker is busy and on the check boxes, the expansion and selection of new
// folders, its look, its registration; and screenshots of a filled and of a greyed tree.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/common/colour_contrast.h"
#include "app/shell/application_look.h"
#include "app/windows/window_registry.h"
#include "tests/app/filing/folder_tree_fakes.h"
#include "ui/frame_windows.h"
#include "ui/navigation/left_tree_ctrl.h"

namespace velmarq::ui {
namespace {

using app::testing::FakeTreeHost;
using app::testing::Folder;

std::vector<std::string>& QtWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void RecordQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        QtWarnings().push_back(text.toStdString());
}

// A tree of a loaded mailbox:
//   /m/box.pst
//   └── Top of Personal Folders
//       ├── Archive: 2019, 2020
//       ├── Inbox
//       └── Notes
class LeftTreeCtrl : public ::testing::Test {
  protected:
    void SetUp() override {
        QtWarnings().clear();
        previousHandler_ = qInstallMessageHandler(RecordQtMessage);
        host_.m_state.m_strSourcePath = "/m/box.pst";
        tree_ = std::make_unique<CLeftTreeCtrl>(host_);
        tree_->resize(320, 400);
        tree_->show();
        item_["root"] = tree_->ResetFolderTree();
        item_["top"] =
            tree_->AddFolderItem(Folder("Top of Personal Folders", 0x8022, 0, item_["root"]));
        item_["Inbox"] = tree_->AddFolderItem(Folder("Inbox", 0x8062, 0x8022, item_["top"]));
        item_["Archive"] = tree_->AddFolderItem(Folder("Archive", 0x8082, 0x8022, item_["top"]));
        item_["2020"] = tree_->AddFolderItem(Folder("2020", 0x80A2, 0x8082, item_["Archive"]));
        item_["2019"] = tree_->AddFolderItem(Folder("2019", 0x80C2, 0x8082, item_["Archive"]));
        item_["Notes"] = tree_->AddFolderItem(
            Folder("Notes", 0x80E2, 0x8022, item_["top"], pst::ITEM_KIND_STICKY_NOTE));
        // The view catches up with the newest folder shortly after it arrived.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Current() == item_["Notes"]; }, 2000));
    }

    void TearDown() override {
        tree_.reset();
        qInstallMessageHandler(previousHandler_);
        EXPECT_TRUE(QtWarnings().empty()) << QtWarnings().front();
    }

    // Waits until the pending selection's timer has fired (its selection, if any, made then): a
    // wait of some time cannot show that a selection does not happen.
    void WaitForPendingSelection() {
        auto* timer =
            tree_->findChild<QTimer*>(QString::fromLatin1(CLeftTreeCtrl::kPendingSelectionTimer));
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(timer->isActive()) << "a selection is pending";
        QSignalSpy fired(timer, &QTimer::timeout);
        ASSERT_TRUE(fired.wait(10'000));
    }

    QModelIndex IndexOf(const std::string& name) {
        return tree_->folderModel().IndexOf(item_[name]);
    }
    engine::TreeItem Current() { return CFolderTreeModel::ItemOf(tree_->currentIndex()); }
    int Check(const std::string& name) { return tree_->CheckStates().at(item_[name]); }
    QPoint OnCheckBox(const std::string& name) { return tree_->CheckBoxRect(item_[name]).center(); }
    QPoint OnText(const std::string& name) { return OnCheckBox(name) + QPoint(50, 0); }
    QPoint OnExpander(const std::string& name) {
        const QRect row = tree_->visualRect(IndexOf(name));
        return {row.left() - tree_->indentation() / 2, row.center().y()};
    }

    FakeTreeHost host_;
    std::unique_ptr<CLeftTreeCtrl> tree_;
    std::map<std::string, engine::TreeItem> item_;
    QtMessageHandler previousHandler_ = nullptr;
};

// A folder's name and count: whole where the row has room; else the name is cut with an
// ellipsis and the count stays whole. Widths are held in fractions of a pixel, as the view lays
// the text out and cuts it: in a bold font, or with glyphs of another script, rounded widths
// once let the view cut the count. Every width from twice the count's to the whole is tried.
TEST(FolderText, TheCountStaysWholeWhenTheNameIsCut) {
    const QString count = QStringLiteral(" (123)");
    for (const QString& name :
         {QStringLiteral("D\u00e9but du fichier de donn\u00e9es Outlook"),
          QString::fromUtf8("Outlook \u30c7\u30fc\u30bf \u30d5\u30a1\u30a4\u30eb\u306e"
                            "\u30c8\u30c3\u30d7")})
        for (const bool bold : {false, true}) {
            QFont font = QApplication::font();
            font.setBold(bold);
            const QFontMetricsF metrics(font);
            SCOPED_TRACE(name.toStdString() + (bold ? ", bold" : ""));
            const int whole = static_cast<int>(std::ceil(metrics.horizontalAdvance(name + count)));
            EXPECT_EQ(FolderTextInWidth(name + count, metrics, whole), name + count);
            const int narrowest = static_cast<int>(metrics.horizontalAdvance(count)) * 2;
            for (int width = narrowest; width < whole; ++width) {
                const QString shown = FolderTextInWidth(name + count, metrics, width);
                EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026") + count))
                    << width << ": " << shown.toStdString();
                EXPECT_LE(metrics.horizontalAdvance(shown), width)
                    << width << ": " << shown.toStdString();
            }
            // Without a count, the end is cut as usual.
            const QString cut = FolderTextInWidth(name, metrics, whole / 2);
            EXPECT_TRUE(cut.endsWith(QStringLiteral("\u2026")));
            EXPECT_LE(metrics.horizontalAdvance(cut), whole / 2);
        }
}

TEST_F(LeftTreeCtrl, EveryFolderIsExpandedToAndSelectedAsItArrives) {
    EXPECT_EQ(Current(), item_["Notes"]);
    for (const char* name : {"root", "top", "Archive"})
        EXPECT_TRUE(tree_->isExpanded(IndexOf(name))) << name;
    // Folders without children are not expanded.
    for (const char* name : {"Inbox", "2019", "Notes"})
        EXPECT_FALSE(tree_->isExpanded(IndexOf(name))) << name;
    // Before the load has ended a selection shows nothing.
    EXPECT_TRUE(host_.m_shown.empty());
    // Sorted among siblings.
    EXPECT_EQ(IndexOf("Archive").row(), 0);
    EXPECT_EQ(IndexOf("Inbox").row(), 1);
    EXPECT_EQ(IndexOf("2019").row(), 0);
    EXPECT_EQ(tree_->visualRect(IndexOf("Inbox")).height(), CLeftTreeCtrl::kRowHeight);
}

TEST_F(LeftTreeCtrl, SelectingAfterTheLoadShowsTheFolder) {
    tree_->collapse(IndexOf("Archive"));
    tree_->collapse(IndexOf("top"));
    host_.SetReady();
    tree_->ExpandToRootAndSelect(item_["2019"]);
    EXPECT_TRUE(tree_->isExpanded(IndexOf("top")));
    EXPECT_TRUE(tree_->isExpanded(IndexOf("Archive")));
    EXPECT_EQ(Current(), item_["2019"]);
    EXPECT_EQ(host_.m_shown, std::vector<engine::TreeItem>{item_["2019"]});
    EXPECT_EQ(host_.m_readingPaneCleared, 1);
    EXPECT_TRUE(host_.m_state.m_bNavPaneLocked);
}

// A folder's selection during the load catches up later; once the load has ended only the frame's
// own selection counts.
TEST_F(LeftTreeCtrl, ALateSelectionOfTheLoadNeverOverridesTheFramesOwn) {
    const engine::TreeItem late =
        tree_->AddFolderItem(Folder("Zebra", 0x9002, 0x8022, item_["top"]));
    host_.SetReady();
    tree_->ExpandToRootAndSelect(item_["Inbox"]);
    WaitForPendingSelection();
    EXPECT_EQ(Current(), item_["Inbox"]);
    EXPECT_EQ(host_.m_shown, std::vector<engine::TreeItem>{item_["Inbox"]});

    // The load ends without a selection of the frame: the pending one is dropped, nothing shows.
    host_.m_state.m_bRecoveredTreeReady = false;
    tree_->AddFolderItem(Folder("Yak", 0x9022, 0x8022, item_["top"]));
    host_.SetReady();
    WaitForPendingSelection();
    EXPECT_EQ(Current(), item_["Inbox"]);
    EXPECT_EQ(host_.m_shown, std::vector<engine::TreeItem>{item_["Inbox"]});
    EXPECT_NE(late, 0u);
}

// The load ended on the folder the frame then selects: it is shown all the same.
TEST_F(LeftTreeCtrl, TheFramesSelectionOfTheLastFolderLoadedShowsIt) {
    host_.SetReady();
    tree_->ExpandToRootAndSelect(item_["Notes"]);
    EXPECT_EQ(host_.m_shown, std::vector<engine::TreeItem>{item_["Notes"]});
    EXPECT_EQ(host_.m_readingPaneCleared, 1);
}

TEST_F(LeftTreeCtrl, ClicksBeforeTheLoadOrWhileBusyDoNothing) {
    tree_->collapse(IndexOf("Archive"));
    struct Case {
        bool ready;
        bool busy;
    };
    for (const Case c : {Case{false, false}, Case{true, true}, Case{false, true}}) {
        host_.m_state.m_bRecoveredTreeReady = c.ready;
        host_.m_state.m_bWorkerBusy = c.busy;
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, OnText("Inbox"));
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, OnCheckBox("Inbox"));
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, OnExpander("Archive"));
        QTest::mouseDClick(tree_->viewport(), Qt::LeftButton, {}, OnText("Archive"));
        EXPECT_EQ(Current(), item_["Notes"]) << c.ready << c.busy;
        EXPECT_EQ(Check("Inbox"), app::kChecked) << c.ready << c.busy;
        EXPECT_FALSE(tree_->isExpanded(IndexOf("Archive"))) << c.ready << c.busy;
        EXPECT_TRUE(host_.m_shown.empty());
    }
}

TEST_F(LeftTreeCtrl, ACheckBoxClickTogglesOnlyAndLaterSelectionsAct) {
    host_.SetReady();
    tree_->collapse(IndexOf("Archive"));
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, OnCheckBox("Archive"));
    EXPECT_EQ(Check("Archive"), app::kUnchecked);
    EXPECT_EQ(Check("2019"), app::kUnchecked);
    EXPECT_EQ(Check("top"), app::kPartlyChecked);
    EXPECT_EQ(Check("root"), app::kPartlyChecked);
    EXPECT_EQ(Current(), item_["Notes"]);
    EXPECT_FALSE(tree_->isExpanded(IndexOf("Archive")));
    EXPECT_TRUE(host_.m_shown.empty());

    // A double click on a box neither selects nor expands.
    QTest::mouseDClick(tree_->viewport(), Qt::LeftButton, {}, OnCheckBox("Archive"));
    EXPECT_EQ(Current(), item_["Notes"]);
    EXPECT_FALSE(tree_->isExpanded(IndexOf("Archive")));
    EXPECT_TRUE(host_.m_shown.empty());

    // The next keyboard selection acts, and so does the frame's own.
    tree_->setFocus();
    QTest::keyClick(tree_.get(), Qt::Key_Up);
    EXPECT_EQ(Current(), item_["Inbox"]);
    EXPECT_EQ(host_.m_shown, std::vector<engine::TreeItem>{item_["Inbox"]});
    tree_->ExpandToRootAndSelect(item_["Notes"]);
    EXPECT_EQ(host_.m_shown, (std::vector<engine::TreeItem>{item_["Inbox"], item_["Notes"]}));

    // A click on a name selects and shows.
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, OnText("Archive"));
    EXPECT_EQ(Current(), item_["Archive"]);
    EXPECT_EQ(host_.m_shown.back(), item_["Archive"]);
    EXPECT_EQ(host_.m_readingPaneCleared, 3);
}

// A folder the file names not (the mailbox's root folder, often) reads as such, with its count.
TEST_F(LeftTreeCtrl, AFolderWithoutANameShowsAStandIn) {
    const engine::TreeItem nameless =
        tree_->AddFolderItem(Folder("", 0x8102, 0x8022, item_["top"]));
    const QModelIndex index = tree_->folderModel().IndexOf(nameless);
    EXPECT_EQ(index.data().toString(), "(no name)");
    tree_->SetFolderCountText(nameless, "", 3);
    EXPECT_EQ(index.data().toString(), "(no name) (3)");
    EXPECT_EQ(IndexOf("root").data().toString(), "/m/box.pst");
}

TEST_F(LeftTreeCtrl, CountTextsAreBoldAndTheBoxesShowTheirStates) {
    tree_->SetFolderCountText(item_["Inbox"], "Inbox", 12);
    EXPECT_EQ(IndexOf("Inbox").data().toString(), "Inbox (12)");
    EXPECT_TRUE(IndexOf("Inbox").data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(IndexOf("root").data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(IndexOf("Notes").data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(IndexOf("Inbox").row(), 1);

    tree_->ToggleCheck(item_["2020"]);
    tree_->ToggleCheck(item_["Inbox"]);
    QApplication::processEvents();
    const QImage shot = tree_->viewport()->grab().toImage();
    const auto box = [&](const char* name) { return shot.copy(tree_->CheckBoxRect(item_[name])); };
    EXPECT_EQ(box("2020"), box("Inbox"));  // both unchecked
    EXPECT_EQ(box("2019"), box("Notes"));  // both checked
    EXPECT_NE(box("Inbox"), box("Notes"));
    EXPECT_NE(box("Archive"), box("Notes"));  // partly checked
    EXPECT_NE(box("Archive"), box("Inbox"));
}

TEST_F(LeftTreeCtrl, BackgroundFromCreamToWhiteOrGrey) {
    const auto base = [&] {
        return tree_->palette().color(tree_->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                      QPalette::Base);
    };
    EXPECT_EQ(base(), QColor(255, 255, 250));
    tree_->EnableFolderTree(false);
    EXPECT_FALSE(tree_->isEnabled());
    EXPECT_EQ(base(), QColor(212, 208, 200));
    tree_->EnableFolderTree(true);
    EXPECT_TRUE(tree_->isEnabled());
    EXPECT_EQ(base(), QColor(255, 255, 255));
}

// A change of one box reaches every level of a four-level branch, up and down, and every box
// shows its state.
TEST_F(LeftTreeCtrl, ACheckChangeReachesEveryLevelUpAndDown) {
    host_.SetReady();
    tree_->expandAll();
    const engine::TreeItem deep =
        tree_->AddFolderItem(Folder("2019 Q1", 0x80D2, 0x80C2, item_["2019"]));
    item_["Q1"] = deep;
    tree_->expandAll();
    constexpr int U = app::kUnchecked, C = app::kChecked, P = app::kPartlyChecked;
    const std::vector<std::string> names{"root", "top",  "Archive", "2019",
                                         "Q1",   "2020", "Inbox",   "Notes"};
    struct Case {
        const char* what;
        std::vector<std::string> clicks;
        std::vector<int> expected;  // in the order of `names`
    };
    const Case cases[] = {
        {"the deepest folder unchecked: partly checked up to the root",
         {"Q1"},
         {P, P, P, U, U, C, C, C}},
        {"and checked again: checked up to the root", {"Q1", "Q1"}, {C, C, C, C, C, C, C, C}},
        {"both branches of a folder unchecked: it is unchecked, the levels above partly",
         {"Q1", "2020"},
         {P, P, U, U, U, U, C, C}},
        {"every folder unchecked from below: unchecked up to the root",
         {"Q1", "2020", "Inbox", "Notes"},
         {U, U, U, U, U, U, U, U}},
        {"a partly checked folder toggled: it and everything below unchecked",
         {"Q1", "top"},
         {U, U, U, U, U, U, U, U}},
        {"an unchecked root toggled: everything checked",
         {"root", "root"},
         {C, C, C, C, C, C, C, C}},
        {"the deepest folder checked under an unchecked branch: partly checked up to the root",
         {"Archive", "Q1"},
         {P, P, P, C, C, U, C, C}},
    };
    for (const Case& c : cases) {
        // All checked again before each case.
        if (Check("root") != app::kUnchecked)
            tree_->ToggleCheck(item_["root"]);
        tree_->ToggleCheck(item_["root"]);
        for (const std::string& name : c.clicks)
            QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, OnCheckBox(name));
        QApplication::processEvents();
        const QImage shot = tree_->viewport()->grab().toImage();
        std::map<int, QImage> boxOfState;
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(Check(names[i]), c.expected[i]) << c.what << ": " << names[i];
            // The box drawn is the one of its state.
            const QImage box = shot.copy(tree_->CheckBoxRect(item_[names[i]]));
            const auto [known, added] = boxOfState.emplace(Check(names[i]), box);
            EXPECT_EQ(known->second, box) << c.what << ": " << names[i];
        }
    }
}

// The tree keeps its light grounds in every look; its text and its selection read on them.
TEST_F(LeftTreeCtrl, TextReadsOnTheTreeInEveryLook) {
    const QPalette before = QApplication::palette();
    const QString sheet = qApp->styleSheet();
    for (int look = app::kFirstLook; look <= app::kLastLook; ++look) {
        ASSERT_TRUE(app::ApplyApplicationLook(*qApp, look));
        for (const bool enabled : {true, false, true}) {
            const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
            const QPalette palette = tree_->palette();
            EXPECT_GE(app::ContrastRatio(palette.color(group, QPalette::Text),
                                         palette.color(group, QPalette::Base)),
                      app::kReadableContrast)
                << look << (enabled ? " enabled" : " greyed");
            EXPECT_GE(app::ContrastRatio(palette.color(group, QPalette::HighlightedText),
                                         palette.color(group, QPalette::Highlight)),
                      app::kReadableContrast)
                << look;
            tree_->EnableFolderTree(!enabled);
        }
    }
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(before);
}

// A selected row is marked behind its text; the icon stays as it is drawn unselected.
TEST_F(LeftTreeCtrl, TheSelectedInboxKeepsItsIcon) {
    const auto icon = [&] {
        QApplication::processEvents();
        const QRect box = tree_->CheckBoxRect(item_["Inbox"]);
        return tree_->viewport()->grab().toImage().copy(box.translated(box.width() + 3, 0));
    };
    const QImage plain = icon();
    host_.SetReady();
    tree_->setFocus();
    tree_->ExpandToRootAndSelect(item_["Inbox"]);
    ASSERT_EQ(Current(), item_["Inbox"]);
    EXPECT_EQ(icon(), plain);
}

// A name and count cut by the pane's width show whole under the pointer, as plain text; a name
// that fits shows none.
TEST_F(LeftTreeCtrl, ACutFolderTextShowsWholeAsAPlainTooltip) {
    const std::string name =
        "D\xc3\xa9"
        "but du fichier de donn\xc3\xa9"
        "es <b>archiv\xc3\xa9"
        "es</b>";
    const engine::TreeItem longFolder =
        tree_->AddFolderItem(Folder(name.c_str(), 0x9100, 0x8022, item_["top"]));
    tree_->SetFolderCountText(longFolder, name, 8);
    item_["long"] = longFolder;
    tree_->resize(250, 400);
    QApplication::processEvents();
    const QString whole = QString::fromStdString(name) + QStringLiteral(" (8)");
    const auto tipAt = [&](const std::string& folder) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        const QPoint at = OnText(folder);
        QHelpEvent help(QEvent::ToolTip, at, tree_->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree_->viewport(), &help);
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        return QToolTip::isVisible() ? shown.toPlainText() : QString();
    };
    EXPECT_EQ(tipAt("long"), whole);
    EXPECT_EQ(tipAt("Inbox"), QString());
    // Wide enough, the long one fits too.
    tree_->resize(800, 400);
    QApplication::processEvents();
    EXPECT_EQ(tipAt("long"), QString());
    // The offscreen screens cannot raise the tip's window, and say so.
    std::erase(QtWarnings(), std::string("This plugin does not support raise()"));
}

TEST_F(LeftTreeCtrl, ModelPassesQtsTester) {
    QAbstractItemModelTester tester(&tree_->folderModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    const engine::TreeItem root = tree_->ResetFolderTree();
    const engine::TreeItem a = tree_->AddFolderItem(Folder("b", 1, 0x8022, root));
    tree_->AddFolderItem(Folder("A", 2, 0x8022, root));
    tree_->AddFolderItem(Folder("under b", 3, 1, a));
    tree_->AddFolderItem(Folder("a", 4, 0x8022, root));
    tree_->SetFolderCountText(a, "b", 3);
    tree_->ToggleCheck(a);
    tree_->ToggleCheck(root);
    tree_->ClearFolderTree();
    EXPECT_EQ(tree_->folderModel().rowCount(), 0);
    EXPECT_TRUE(tree_->CheckStates().empty());
}

TEST(LeftTreeCtrlRegistry, TheWindowsLibraryRegistersTheTree) {
    RegisterFrameWindows();
    FakeTreeHost host;
    std::unique_ptr<app::IFolderTree> tree(
        app::CFrameWindowRegistry::instance().MakeFolderTree(host));
    EXPECT_NE(qobject_cast<CLeftTreeCtrl*>(tree->Widget()), nullptr);
    app::CFrameWindowRegistry::instance().Clear();
}

// A filled tree: icons, counts in bold, the three check states; then the same tree greyed.
TEST(LeftTreeCtrlScreenshot, FilledAndGreyed) {
    FakeTreeHost host;
    host.m_state.m_strSourcePath = "/home/user/Mail/Outlook backup.pst";
    CLeftTreeCtrl tree(host);
    tree.resize(300, 380);
    tree.show();
    const engine::TreeItem root = tree.ResetFolderTree();
    const engine::TreeItem top =
        tree.AddFolderItem(Folder("Top of Personal Folders", 0x8022, 0, root));
    struct Added {
        const char* name;
        std::uint32_t kind;
        int count;
    };
    const Added added[] = {
        {"Inbox", pst::ITEM_KIND_MAIL, 12},        {"Outbox", pst::ITEM_KIND_MAIL, 0},
        {"Sent Items", pst::ITEM_KIND_MAIL, 87},   {"Deleted Items", pst::ITEM_KIND_MAIL, 3},
        {"Drafts", pst::ITEM_KIND_MAIL, 0},        {"Calendar", pst::ITEM_KIND_APPOINTMENT, 41},
        {"Contacts", pst::ITEM_KIND_CONTACT, 160}, {"Journal", pst::ITEM_KIND_JOURNAL, 0},
        {"Notes", pst::ITEM_KIND_STICKY_NOTE, 5},  {"Tasks", pst::ITEM_KIND_TASK, 9},
        {"Projects", pst::ITEM_KIND_MAIL, 0},
    };
    std::map<std::string, engine::TreeItem> items;
    std::uint64_t id = 0x8100;
    for (const Added& a : added) {
        items[a.name] = tree.AddFolderItem(Folder(a.name, id += 0x20, 0x8022, top, a.kind));
        if (a.count > 0)
            tree.SetFolderCountText(items[a.name], a.name, a.count);
    }
    const engine::TreeItem projects = items["Projects"];
    tree.AddFolderItem(Folder("Björk", 0x9000, 0x8262, projects));
    const engine::TreeItem plans = tree.AddFolderItem(Folder("Plans", 0x9020, 0x8262, projects));
    tree.AddFolderItem(Folder("Lost&Found", 5, 0, root));
    tree.ToggleCheck(plans);
    tree.ToggleCheck(items["Journal"]);
    host.SetReady();
    tree.ExpandToRootAndSelect(items["Inbox"]);
    QApplication::processEvents();

    const QImage filled = tree.grab().toImage();
    tree.EnableFolderTree(false);
    QApplication::processEvents();
    const QImage greyed = tree.grab().toImage();
    QImage both(filled.width() + greyed.width() + 10, filled.height(), QImage::Format_ARGB32);
    both.fill(Qt::white);
    {
        QPainter p(&both);
        p.drawImage(0, 0, filled);
        p.drawImage(filled.width() + 10, 0, greyed);
    }
    QDir().mkpath(VELMARQ_SCREENSHOT_DIR);
    EXPECT_TRUE(both.save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/folder_tree.png")));
}

}  // namespace
}  // namespace velmarq::ui
