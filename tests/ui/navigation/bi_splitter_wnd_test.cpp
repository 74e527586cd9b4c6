// The splitter as a widget, offscreen: the frame's panes, hiding and showing, collapsing through
// the bar button, nested splitters, dragging the bar, caption buttons, colours; and its
// screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_splitter.h"
#include "ui/frame_windows.h"
#include "ui/navigation/bi_splitter_wnd.h"

namespace velmarq::ui {
namespace {

// Qt's warnings during a test are failures: they mean a widget was misused.
std::vector<std::string>& QtWarnings() {
    // The message handler is a plain function and can't carry state, so it shares this list with
    // the fixture. Being a local static, the list is built on first use.
    static std::vector<std::string> warnings;
    return warnings;
}

// Warnings, critical and fatal messages are kept, debug and info messages dropped. Nothing fails
// here: the list is checked in TearDown, after the test body has run.
void RecordQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        QtWarnings().push_back(text.toStdString());
    }
}

// Without auto-fill a plain child widget shows its parent's background, and the colour set in the
// palette would not be seen. The view is returned without a parent; the caller hands it on.
QWidget* ColouredView(const QColor& colour) {
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
    return view;
}

// Takes edges, with right and bottom exclusive, while QRect wants a width and a height. Rect(205,
// 0, 600, 400) is 395 wide and 400 high; its QRect::right() would be 599, which is why the tests
// compare whole rectangles.
QRect Rect(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

// A window wider than the splitter, so that the pointer can leave the splitter to the right.
class SplitterWidget : public ::testing::Test {
  protected:
    // The handler goes in before the first widget is made, so that warnings from construction
    // count too. The list is emptied first, as it outlives the single test.
    void SetUp() override {
        QtWarnings().clear();
        previousHandler_ = qInstallMessageHandler(RecordQtMessage);
        host_ = std::make_unique<QWidget>();
        host_->resize(800, 500);
        splitter_ = new CBiSplitterWnd;
        ASSERT_TRUE(splitter_->Create(host_.get(), app::kSplitterStyleStacked, 0xE900));
        // Index and id are the same, so views_[n] is the view that ReplacePaneWindow(n, ...) puts
        // in a pane. Hues 45 degrees apart, 0 to 315, keep the eight apart.
        for (int id = 0; id < 8; ++id) {
            views_[id] = ColouredView(QColor::fromHsv(id * 45, 160, 230));
            splitter_->AddView(views_[id], id);
        }
        splitter_->setGeometry(0, 0, 600, 400);
        host_->show();
        // isVisible() is true only once the ancestors are shown, so the visibility checks depend
        // on the host being up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    }

    // The order matters: the widgets are destroyed while the recorder is still installed, so
    // warnings from their destruction count. front() is evaluated only when the expectation fails,
    // hence never on an empty list.
    void TearDown() override {
        host_.reset();
        qInstallMessageHandler(previousHandler_);
        EXPECT_TRUE(QtWarnings().empty()) << QtWarnings().front();
    }

    // The frame's set-up: the mail view over the reading pane, no borders or captions, bar 5.
    void FramePanes(std::uint32_t style) {
        // Pane and view numbers differ: pane 0 holds views_[1] and pane 1 holds views_[2]. With
        // the split at 200 and a bar of 5, the bar covers 200 to 204 and pane 1 starts at 205,
        // across or down by style.
        splitter_->SetPane(0, 0x108, QString(), views_[1]);
        splitter_->SetPane(1, 0x100, QString(), views_[2]);
        splitter_->SetBarWidth(5);
        // The first argument is the bits to clear, the second the bits to set. Clearing the layout
        // bits first lets a test change from one layout to the other on the same splitter.
        splitter_->ModifySplitterStyle(app::kSplitterLayoutBits, style);
        splitter_->SetSplitterPos(200);
    }

    QPoint Centre(const SplitterRect& r) const {
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    QtMessageHandler previousHandler_ = nullptr;
    std::unique_ptr<QWidget> host_;
    // Not owned by the fixture: TearDown deletes only the host and must not delete this as well.
    CBiSplitterWnd* splitter_ = nullptr;
    QWidget* views_[8] = {};
};

TEST_F(SplitterWidget, TheFramesPanesFillThePanesExactly) {
    // Both passes use the same splitter, so the second also checks a change of layout on a live
    // one.
    for (const std::uint32_t style : {app::kSplitterStyleSideBySide, app::kSplitterStyleStacked}) {
        FramePanes(style);
        const bool side = style == app::kSplitterStyleSideBySide;
        EXPECT_EQ(views_[1]->geometry(), side ? Rect(0, 0, 200, 400) : Rect(0, 0, 600, 200));
        EXPECT_EQ(views_[2]->geometry(), side ? Rect(205, 0, 600, 400) : Rect(0, 205, 600, 400));
        // The union spans the gap left by the bar, so this checks the outer edges: 0 to 200 and
        // 205 to 600 together give 0 to 600.
        EXPECT_EQ(views_[1]->geometry().united(views_[2]->geometry()), splitter_->rect());
        EXPECT_TRUE(views_[1]->isVisible());
        EXPECT_TRUE(views_[2]->isVisible());
        // Only the bar is the splitter's own: it has the face colour.
        const QImage image = splitter_->grab().toImage();
        const QPoint inBar = side ? QPoint(202, 100) : QPoint(100, 202);
        EXPECT_EQ(image.pixelColor(inBar), splitter_->palette().color(QPalette::Button));
    }
}

TEST_F(SplitterWidget, ASwitchReplacesPaneZerosWindowAndHidesTheOldOne) {
    FramePanes(app::kSplitterStyleStacked);
    // The view's id comes first, the pane second.
    splitter_->ReplacePaneWindow(0, 0);
    splitter_->ShowPane(0);
    splitter_->HidePane(1);
    EXPECT_EQ(splitter_->PaneWindow(0), views_[0]);
    EXPECT_TRUE(views_[1]->isHidden());
    EXPECT_TRUE(views_[2]->isHidden());
    EXPECT_EQ(views_[0]->geometry(), splitter_->rect());
    // Pane 1 is still hidden while both windows are replaced: the new window must take over the
    // pane's hidden state and appear only with ShowPane.
    splitter_->ReplacePaneWindow(1, 0);
    splitter_->ReplacePaneWindow(2, 1);
    EXPECT_TRUE(views_[2]->isHidden()) << "pane 1 is still hidden";
    splitter_->ShowPane(1);
    EXPECT_TRUE(views_[0]->isHidden());
    EXPECT_EQ(views_[1]->geometry(), Rect(0, 0, 600, 200));
    EXPECT_EQ(views_[2]->geometry(), Rect(0, 205, 600, 400));
    // No view has the id 42. The pane ends up empty and its former window hidden, rather than
    // keeping the old view.
    splitter_->ReplacePaneWindow(42, 0);
    EXPECT_EQ(splitter_->PaneWindow(0), nullptr);
    EXPECT_TRUE(views_[1]->isHidden());
}

TEST_F(SplitterWidget, HidingPaneOneGivesPaneZeroEverythingAndShowingRestoresBoth) {
    FramePanes(app::kSplitterStyleStacked);
    splitter_->HidePane(1);
    EXPECT_EQ(views_[1]->geometry(), splitter_->rect());
    EXPECT_TRUE(views_[2]->isHidden());
    // The bar goes with the pane, so pane 0 also gains its 5 pixels. The split position survives
    // the hiding: showing the pane brings back 200 and 205.
    EXPECT_FALSE(splitter_->Layout().m_bShowBar);
    EXPECT_FALSE(splitter_->IsPaneVisible(1));
    EXPECT_TRUE(splitter_->IsPaneVisible(0));
    splitter_->ShowPane(1);
    EXPECT_EQ(views_[1]->geometry(), Rect(0, 0, 600, 200));
    EXPECT_EQ(views_[2]->geometry(), Rect(0, 205, 600, 400));
    EXPECT_TRUE(views_[2]->isVisible());
    EXPECT_TRUE(splitter_->Layout().m_bShowBar);
}

TEST_F(SplitterWidget, HidingTheLastPaneHidesTheSplitterAndShowingBringsItBack) {
    FramePanes(app::kSplitterStyleSideBySide);
    splitter_->HidePane(1);
    splitter_->HidePane(0);
    // isHidden() tells an explicit hide from being invisible through a hidden parent, so it shows
    // that the splitter itself was hidden.
    EXPECT_TRUE(splitter_->isHidden());
    EXPECT_TRUE(views_[1]->isHidden());
    EXPECT_FALSE(splitter_->IsPaneVisible(0));
    splitter_->ShowPane(0);
    EXPECT_FALSE(splitter_->isHidden());
    // Pane 1 is still hidden, so the view fills the splitter instead of returning to the split at
    // 200.
    EXPECT_EQ(views_[1]->geometry(), splitter_->rect());
    EXPECT_TRUE(views_[1]->isVisible());
}

TEST_F(SplitterWidget, HidingTheLastPaneOfANestedSplitterHidesItsPaneInTheParent) {
    FramePanes(app::kSplitterStyleSideBySide);
    CBiSplitterWnd* nested = splitter_->CreateNestedSplitter(9, app::kSplitterStyleStacked);
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->AutoDelete());
    EXPECT_EQ(splitter_->GetDlgItem(9), nested);
    splitter_->SetPane(1, 0x100, QString(), nested);
    // These ids belong to the nested splitter, apart from the outer one's views 1 and 2.
    QWidget* top = nested->CreateView([] { return ColouredView(Qt::yellow); }, 1);
    QWidget* bottom = nested->CreateView([] { return ColouredView(Qt::cyan); }, 2);
    nested->SetPane(0, 0x100, QString(), top);
    nested->SetPane(1, 0x100, QString(), bottom);
    nested->SetSplitterPos(100);
    EXPECT_TRUE(nested->isVisible());
    EXPECT_EQ(nested->geometry(), Rect(205, 0, 600, 400));

    nested->HidePane(1);
    EXPECT_TRUE(nested->isVisible());
    nested->HidePane(0);
    // The change has travelled upwards: nobody called HidePane on the outer splitter, yet its pane
    // 1 is marked hidden and pane 0 takes the space.
    EXPECT_FALSE(splitter_->Layout().m_panes[1].m_bVisible);
    EXPECT_TRUE(nested->isHidden());
    EXPECT_EQ(views_[1]->geometry(), splitter_->rect());
    // The nested splitter keeps its last pane; showing it shows the parent's pane again.
    nested->ShowPane(0);
    EXPECT_TRUE(splitter_->Layout().m_panes[1].m_bVisible);
    EXPECT_TRUE(nested->isVisible());
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->geometry(), nested->rect());
}

TEST_F(SplitterWidget, TheBarButtonCollapsesPaneOneAndRestoresTheSplit) {
    FramePanes(app::kSplitterStyleSideBySide);
    // Setting 0x400 on a pane gives it a button on the bar, found in m_barButtons under the pane's
    // index.
    splitter_->ModifyPaneFlags(1, 0, 0x400);
    const SplitterRect button = splitter_->Layout().m_barButtons[1];
    ASSERT_FALSE(button.IsEmpty());
    QTest::mouseClick(splitter_, Qt::LeftButton, {}, Centre(button));
    EXPECT_TRUE(splitter_->Layout().m_panes[1].m_bCollapsed);
    // Collapsed is not hidden: the bar stays, moved to the far edge (600 - 5 = 595), so its button
    // can still be reached to undo the collapse.
    EXPECT_EQ(splitter_->Layout().m_rcBar, (SplitterRect{595, 0, 600, 400}));
    EXPECT_EQ(views_[1]->geometry(), Rect(0, 0, 595, 400));
    EXPECT_TRUE(views_[2]->isHidden());

    // The button is read from the layout again, because it moved with the bar; the earlier copy
    // still points near 200.
    QTest::mouseClick(splitter_, Qt::LeftButton, {}, Centre(splitter_->Layout().m_barButtons[1]));
    EXPECT_FALSE(splitter_->Layout().m_panes[1].m_bCollapsed);
    EXPECT_EQ(views_[1]->geometry(), Rect(0, 0, 200, 400));
    EXPECT_EQ(views_[2]->geometry(), Rect(205, 0, 600, 400));
    EXPECT_TRUE(views_[2]->isVisible());
}

TEST_F(SplitterWidget, DraggingBeyondPaneOnesRightEdgeStopsThereAndSplitsThereOnRelease) {
    FramePanes(app::kSplitterStyleSideBySide);
    QTest::mousePress(splitter_, Qt::LeftButton, {}, QPoint(202, 100));
    EXPECT_EQ(splitter_->TrackState(), kTrackBar);
    EXPECT_EQ(splitter_->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(splitter_, QPoint(300, 100));
    // The bar's left edge goes to the pointer itself: the press was 2 pixels into the bar, but the
    // tracker starts at 300, not 298.
    EXPECT_EQ(splitter_->TrackerRect(), Rect(300, 0, 305, 400));
    QTest::mouseMove(splitter_, QPoint(700, 100));
    // The pointer at 700 is beyond the splitter's 600, so the tracker stops where the bar still
    // fits, at 595.
    EXPECT_EQ(splitter_->TrackerRect(), Rect(595, 0, 600, 400));
    // Nothing moves before the release.
    EXPECT_EQ(views_[1]->geometry(), Rect(0, 0, 200, 400));
    QTest::mouseRelease(splitter_, Qt::LeftButton, {}, QPoint(700, 100));
    EXPECT_EQ(splitter_->TrackState(), kTrackIdle);
    EXPECT_TRUE(splitter_->TrackerRect().isEmpty());
    EXPECT_EQ(splitter_->Layout().m_nSplitPos, 595);
    EXPECT_EQ(views_[1]->geometry(), Rect(0, 0, 595, 400));
    // Pane 1 is left with no width, from 600 to 600, but is not hidden or collapsed.
    EXPECT_EQ(views_[2]->geometry(), Rect(600, 0, 600, 400));
}

TEST_F(SplitterWidget, AStackedDragMovesTheSplitDown) {
    FramePanes(app::kSplitterStyleStacked);
    QTest::mousePress(splitter_, Qt::LeftButton, {}, QPoint(100, 202));
    EXPECT_EQ(splitter_->cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseMove(splitter_, QPoint(100, 260));
    QTest::mouseRelease(splitter_, Qt::LeftButton, {}, QPoint(100, 260));
    EXPECT_EQ(views_[1]->geometry(), Rect(0, 0, 600, 260));
    EXPECT_EQ(views_[2]->geometry(), Rect(0, 265, 600, 400));
}

TEST_F(SplitterWidget, ACaptionButtonReleasedOutsideHidesNothing) {
    FramePanes(app::kSplitterStyleSideBySide);
    splitter_->SetPane(0, 0x310, "Mail", views_[1]);
    // The button's rectangle is taken from the layout, so it has to be computed with the new flags
    // first.
    splitter_->RecalcLayout();
    // A copy, used for its position only. Its state does not follow later changes, so the checks
    // below read m_nState from the layout each time.
    const SplitterRect button = splitter_->Layout().m_panes[0].m_btnCaption;
    ASSERT_FALSE(button.IsEmpty());
    QTest::mousePress(splitter_, Qt::LeftButton, {}, Centre(button));
    // While a button is held, the track state is that button's hit code; a drag of the bar has
    // kTrackBar instead.
    EXPECT_EQ(splitter_->TrackState(), kHitCaptionButton0);
    EXPECT_EQ(splitter_->Layout().m_panes[0].m_btnCaption.m_nState, kBtnPressed);
    // Still inside pane 0 but off the button: the pressed look goes while the button is held, and
    // the release then has no effect.
    QTest::mouseMove(splitter_, QPoint(100, 300));
    EXPECT_EQ(splitter_->Layout().m_panes[0].m_btnCaption.m_nState, kBtnNormal);
    QTest::mouseRelease(splitter_, Qt::LeftButton, {}, QPoint(100, 300));
    EXPECT_EQ(splitter_->TrackState(), kTrackIdle);
    EXPECT_EQ(splitter_->Layout().m_panes[0].m_btnCaption.m_nState, kBtnNormal);
    EXPECT_TRUE(splitter_->Layout().m_panes[0].m_bVisible);
    EXPECT_TRUE(views_[1]->isVisible());

    // Released on the button, it closes the pane.
    QTest::mouseClick(splitter_, Qt::LeftButton, {}, Centre(button));
    EXPECT_FALSE(splitter_->Layout().m_panes[0].m_bVisible);
    EXPECT_TRUE(views_[1]->isHidden());
    EXPECT_EQ(views_[2]->geometry(), splitter_->rect());
}

TEST_F(SplitterWidget, HoverLightsAButtonAndLeavingPutsItOut) {
    FramePanes(app::kSplitterStyleSideBySide);
    splitter_->ModifyPaneFlags(0, 0, 0x400);
    const SplitterRect button = splitter_->Layout().m_barButtons[0];
    // Starts away from the button, so the next move is a real entry onto it.
    QTest::mouseMove(splitter_, QPoint(100, 100));
    QTest::mouseMove(splitter_, Centre(button));
    EXPECT_EQ(splitter_->Layout().m_barButtons[0].m_nState, kBtnHot);
    // The button lies on the bar, yet the pointer there is the arrow and not the sizing cursor.
    EXPECT_EQ(splitter_->cursor().shape(), Qt::ArrowCursor);
    QEvent leave(QEvent::Leave);
    // The leave event is sent by hand, since no real pointer moves here. sendEvent delivers it
    // before returning, so the event may live on the stack.
    QApplication::sendEvent(splitter_, &leave);
    EXPECT_EQ(splitter_->Layout().m_barButtons[0].m_nState, kBtnNormal);
}

TEST_F(SplitterWidget, APaletteChangeRepaintsTheBarInTheNewFaceColour) {
    FramePanes(app::kSplitterStyleSideBySide);
    QPalette palette = splitter_->palette();
    palette.setColor(QPalette::Button, QColor(200, 30, 40));
    splitter_->setPalette(palette);
    EXPECT_EQ(splitter_->grab().toImage().pixelColor(202, 100), QColor(200, 30, 40));
}

TEST_F(SplitterWidget, APaneBorderIsDrawnAroundItsWindowIn3DOrInLines) {
    FramePanes(app::kSplitterStyleSideBySide);
    // Clears the two lowest bits and sets 0x1. The border takes one pixel on each side, so the
    // pane from 0 to 200 leaves its window 1 to 199, and column 199 is the right border.
    splitter_->ModifyPaneFlags(0, 0x3, 0x1);
    EXPECT_EQ(views_[1]->geometry(), Rect(1, 1, 199, 399));
    QImage image = splitter_->grab().toImage();
    // Dark on the left and light on the right give a sunken edge. Clearing 0x20 in the splitter's
    // style below changes both to black lines, with the pane's flags untouched.
    EXPECT_EQ(image.pixel(0, 100), splitter_->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(199, 100), splitter_->palette().color(QPalette::Light).rgb());
    splitter_->ModifySplitterStyle(0x20, 0);
    image = splitter_->grab().toImage();
    EXPECT_EQ(image.pixel(0, 100), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(199, 100), QColor(Qt::black).rgb());
}

TEST_F(SplitterWidget, AViewDeletedWhileInAPaneLeavesThePaneEmpty) {
    FramePanes(app::kSplitterStyleSideBySide);
    delete views_[2];
    // Keeps the fixture from holding a dangling pointer.
    views_[2] = nullptr;
    EXPECT_EQ(splitter_->PaneWindow(1), nullptr);
    // Lays the panes out twice more after the deletion; a pointer kept by the splitter would be
    // used here after its window is gone.
    splitter_->SetSplitterPos(300);
    splitter_->HidePane(1);
    EXPECT_EQ(views_[1]->geometry(), splitter_->rect());
}

TEST(SplitterRegistration, TheWindowsLibraryRegistersTheSplitterForTheFrame) {
    // The factory is shared by the whole process. Clearing it first makes sure that the splitter
    // below comes from RegisterFrameWindows and not from an earlier registration.
    app::SetFrameSplitterFactory(nullptr);
    EXPECT_EQ(app::MakeFrameSplitter(), nullptr);
    RegisterFrameWindows();
    app::IFrameSplitter* splitter = app::MakeFrameSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_NE(dynamic_cast<CBiSplitterWnd*>(splitter->Widget()), nullptr);
    // The splitter was made without a parent, so the test deletes it, through its widget. The
    // interface pointer is dead afterwards.
    delete splitter->Widget();
}

// The splitter as the frame shows it, with captions so that the look can be judged: written into
// the build folder as PNG files.
TEST(SplitterScreenshot, StackedAndSideBySide) {
    for (const std::uint32_t style : {app::kSplitterStyleStacked, app::kSplitterStyleSideBySide}) {
        QWidget host;
        host.resize(640, 420);
        auto* splitter = new CBiSplitterWnd;
        ASSERT_TRUE(splitter->Create(&host, style, 0xE900));
        splitter->setGeometry(0, 0, 640, 420);
        QWidget* mail = splitter->CreateView([] { return ColouredView(QColor(214, 230, 250)); }, 1);
        QWidget* reading =
            splitter->CreateView([] { return ColouredView(QColor(250, 236, 206)); }, 2);
        splitter->SetPane(0, 0x715, "Inbox - 1,234 messages recovered from the damaged mailbox",
                          mail);
        splitter->SetPane(1, 0xA6A, "Reading Pane", reading);
        splitter->SetBarWidth(8);
        splitter->SetSplitterPos(style == app::kSplitterStyleStacked ? 140 : 260);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // The style is written in hexadecimal, padded to two digits, so each layout gets its own
        // file: a value of 10 would give "0a".
        const QString name = QStringLiteral(VELMARQ_SCREENSHOT_DIR "/splitter_style_%1.png")
                                 .arg(style, 2, 16, QLatin1Char('0'));
        EXPECT_TRUE(host.grab().save(name));
        // Again with the pointer on pane 0's close button, to show the hot look.
        QTest::mouseMove(splitter, QPoint(splitter->Layout().m_panes[0].m_btnCaption.left + 3,
                                          splitter->Layout().m_panes[0].m_btnCaption.top + 3));
        EXPECT_EQ(splitter->Layout().m_panes[0].m_btnCaption.m_nState, kBtnHot);
        // replace() changes the string in place, so it works on a copy of the constant name.
        EXPECT_TRUE(host.grab().save(QString(name).replace(".png", "_hot.png")));
    }
}

}  // namespace
}  // namespace velmarq::ui
