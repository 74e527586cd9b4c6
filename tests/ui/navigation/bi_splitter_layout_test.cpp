// The splitter's rectangles by numbers: resize rules and clamps, panes with borders and captions,
// the state table of single, collapsed and hidden panes, hit codes, hover and the drag tracker.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdint>
#include <string>

#include "ui/navigation/bi_splitter_layout.h"

namespace velmarq::ui {
namespace {

// Drives the splitter's layout object with plain numbers, without any window, and compares the
// rectangles, codes and states it computes. Most tests build a layout with MakeLayout, place the
// bar with SetSplitterPos, and then change the client, the pane flags or the pointer before
// reading the public fields. SetSplitterPos has to come first because later calls work from the
// position and rectangles it leaves behind. The tables hold one named case per rule or edge, and
// each case builds its own layout, so none depends on another.
constexpr std::uint32_t kSide = kSplitSideBySide;
// The tables below mostly write styles as raw numbers: 0x31 puts the panes side by side, 0x32
// stacks them, and 0x30 has neither orientation.
constexpr std::uint32_t kStack = kSplitStacked;

// Gives each table row its own test name, such as
// Splitter/ResizeRule.PositionAfterResize/ProportionWider. GoogleTest requires these names to be
// unique within a table and made of letters and digits only.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

SplitterRect Client(int width, int height) {
    return {0, 0, width, height};
}

// Fixed system metrics, so that caption and button numbers do not depend on the machine.
BiSplitterLayout MakeLayout(std::uint32_t style, std::uint32_t flags0, std::uint32_t flags1,
                            int barWidth = 5) {
    BiSplitterLayout layout;
    layout.m_dwStyle = style;
    layout.m_panes[0].m_dwFlags = flags0;
    layout.m_panes[1].m_dwFlags = flags1;
    layout.m_nBarWidth = barWidth;
    // The expected numbers follow from these: a small caption's button is 15 on each side, a
    // normal caption is 19 high, and a button on the bar is 18 long. Changing one means working
    // out the tables again.
    layout.m_metrics = SplitterMetrics{15, 19, 18, 18};
    return layout;
}

// Checks that the two panes and the bar between them fill the client. It starts from the layout's
// own position, so a wrong but consistent position passes, and callers compare m_nSplitPos
// themselves. In a client 3 wide at position 0, pane 1 starts at min(0 + 5, 3) = 3 and is empty,
// while the bar still reaches from 0 to 5.
void ExpectTwoPanes(const BiSplitterLayout& layout, const SplitterRect& client) {
    const bool stacked = (layout.m_dwStyle & kStack) != 0;
    const int pos = layout.m_nSplitPos;
    const int bar = layout.m_nBarWidth;
    // Pane 1 starts after the bar, or at the far edge when the bar does not fit.
    const int second = std::min(pos + bar, stacked ? client.bottom : client.right);
    EXPECT_TRUE(layout.m_bShowBar);
    if (stacked) {
        EXPECT_EQ(layout.m_panes[0].m_rcPane, (SplitterRect{0, 0, client.right, pos}));
        EXPECT_EQ(layout.m_panes[1].m_rcPane,
                  (SplitterRect{0, second, client.right, client.bottom}));
        EXPECT_EQ(layout.m_rcBar, (SplitterRect{0, pos, client.right, pos + bar}));
    } else {
        EXPECT_EQ(layout.m_panes[0].m_rcPane, (SplitterRect{0, 0, pos, client.bottom}));
        EXPECT_EQ(layout.m_panes[1].m_rcPane,
                  (SplitterRect{second, 0, client.right, client.bottom}));
        EXPECT_EQ(layout.m_rcBar, (SplitterRect{pos, 0, pos + bar, client.bottom}));
    }
}

struct ResizeCase {
    const char* name;
    std::uint32_t style;
    std::uint32_t flags1;  // pane 1's border takes part in the clamp
    int extent;            // width, or height when stacked
    // The position set while the client still has its first extent. Both together are what the
    // resize rules work from.
    int position;
    int newExtent;
    int expected;
};

// Test names and failure messages show the case's name.
void PrintTo(const ResizeCase& c, std::ostream* out) {
    *out << c.name;
}

class ResizeRule : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeRule, PositionAfterResize) {
    const ResizeCase& c = GetParam();
    BiSplitterLayout layout = MakeLayout(c.style, 0, c.flags1);
    const bool stacked = (c.style & kStack) != 0;
    // Varies only the extent along the split. The other one stays at 300, so it cannot influence
    // the result.
    const auto client = [&](int extent) {
        return stacked ? Client(300, extent) : Client(extent, 300);
    };
    layout.SetSplitterPos(c.position, client(c.extent));
    layout.RecalcLayout(client(c.newExtent));
    EXPECT_EQ(layout.m_nSplitPos, c.expected);
    ExpectTwoPanes(layout, client(c.newExtent));
}

// With 0x10 the position keeps its proportion: 200 of 600 becomes 300 of 900. With 0x08 pane 1
// keeps its size: it had 600 - 400 = 200, so in 700 the position is 500. Other values, 0x1C among
// them, leave the position alone. Then comes the clamp, which leaves room for the bar and twice
// pane 1's border, 403 - 5 - 4 = 394, and does not go below 0.
const ResizeCase kResizeCases[] = {
    {"ProportionWider", kSide | 0x10, 0, 600, 200, 900, 300},
    {"ProportionNarrower", kSide | 0x10, 0, 600, 200, 300, 100},
    {"ProportionStacked", kStack | 0x10, 0, 600, 200, 900, 300},
    {"SecondKeepsItsSize", kSide | 0x08, 0, 600, 400, 700, 500},
    {"SecondKeepsItsSizeStacked", kStack | 0x08, 0, 600, 400, 500, 300},
    {"FirstKeepsItsSize", kSide, 0, 600, 400, 900, 400},
    {"FirstKeepsItsSizeNarrower", kSide, 0, 600, 400, 406, 400},
    {"OtherRuleValueKeepsFirst", kSide | 0x1C, 0, 600, 400, 900, 400},
    {"ClampedByBarAndBorder", kSide, 2, 600, 400, 403, 403 - 5 - 4},
    {"ClampedStacked", kStack, 1, 600, 400, 300, 300 - 5 - 2},
    {"ClientNarrowerThanBar", kSide, 0, 600, 400, 3, 0},
    {"ClientNarrowerThanBarAndBorders", kSide | 0x10, 2, 600, 400, 6, 0},
};

INSTANTIATE_TEST_SUITE_P(Splitter, ResizeRule, ::testing::ValuesIn(kResizeCases),
                         CaseName<ResizeCase>);

// The border width is the value of the low two bits of a pane's flags, 0 to 3. The lowest position
// leaves room for that border on both sides of pane 0, so -5 is raised to 0, 2, 4 or 6.
TEST(SplitterLayout, ANegativePositionStopsAtTwicePaneZerosBorder) {
    for (std::uint32_t border = 0; border <= 3; ++border) {
        BiSplitterLayout layout = MakeLayout(kSide, border, 0);
        layout.SetSplitterPos(-5, Client(600, 300));
        EXPECT_EQ(layout.m_nSplitPos, static_cast<int>(2 * border)) << "border " << border;
    }
}

// 7 / 2 is 3.5 and gives 4, and -3.5 gives -4, where plain integer division would cut both towards
// zero. A divisor of 0 gives -1 instead of a crash, so -1 alone does not tell a result from a
// failure.
TEST(SplitterLayout, MulDivRoundsHalvesAwayFromZero) {
    EXPECT_EQ(MulDiv(200, 900, 600), 300);
    EXPECT_EQ(MulDiv(7, 1, 2), 4);
    EXPECT_EQ(MulDiv(-7, 1, 2), -4);
    EXPECT_EQ(MulDiv(5, 1, 3), 2);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

// An empty rectangle for the caption or the button means that the pane is expected to have none.
struct PaneCase {
    const char* name;
    std::uint32_t style;
    std::uint32_t flags;
    SplitterRect rect;
    SplitterRect caption;
    SplitterRect button;
    SplitterRect window;
};

void PrintTo(const PaneCase& c, std::ostream* out) {
    *out << c.name;
}

class PaneLayout : public ::testing::TestWithParam<PaneCase> {};

// In SmallCaption3D the border of 2 leaves 2 to 598. The caption is 17 high and ends at 19, the
// button of 15 sits one in from the right at 582 to 597, and the window takes the rest from 19
// down. A caption 14 wide has no room for a button of 19, so it gets none. In a pane smaller than
// its border the caption's right edge may lie left of its left edge, but the window ends up empty,
// not inverted.
TEST_P(PaneLayout, CaptionButtonAndWindow) {
    const PaneCase& c = GetParam();
    BiSplitterLayout layout = MakeLayout(c.style, c.flags, 0);
    layout.LayoutPane(0, c.rect);
    const CPane& pane = layout.m_panes[0];
    EXPECT_EQ(pane.m_rcPane, c.rect);
    EXPECT_EQ(pane.m_rcCaption, c.caption);
    // The button carries a state besides its rectangle. The cast compares the rectangle alone.
    EXPECT_EQ(static_cast<const SplitterRect&>(pane.m_btnCaption), c.button);
    EXPECT_EQ(pane.m_rcWindow, c.window);
}

// clang-format off
const PaneCase kPaneCases[] = {
    // The frame's panes: no border, no caption, so the window is the pane.
    {"FrameMailPane", 0x32, 0x108, {0, 0, 600, 200}, {}, {}, {0, 0, 600, 200}},
    {"FrameReadingPane", 0x32, 0x100, {0, 205, 600, 400}, {}, {}, {0, 205, 600, 400}},
    {"SmallCaption3D", 0x21, 0x216, {0, 0, 600, 200}, {2, 2, 598, 19}, {582, 3, 597, 18}, {2, 19, 598, 198}},
    {"SmallCaptionFlat", 0x01, 0x216, {0, 0, 600, 200}, {2, 2, 598, 18}, {582, 2, 597, 17}, {2, 18, 598, 198}},
    {"NormalCaption", 0x21, 0x220, {10, 0, 610, 200}, {10, 0, 610, 19}, {591, 0, 610, 19}, {10, 19, 610, 200}},
    {"CaptionWithoutCloseButton", 0x21, 0x021, {0, 0, 100, 50}, {1, 1, 99, 20}, {}, {1, 20, 99, 49}},
    {"CloseButtonDoesNotFit", 0x21, 0x221, {0, 0, 16, 100}, {1, 1, 15, 20}, {}, {1, 20, 15, 99}},
    {"PaneSmallerThanItsBorderAndCaption", 0x21, 0x023, {0, 0, 3, 10}, {3, 3, 0, 22}, {}, {3, 22, 3, 22}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Splitter, PaneLayout, ::testing::ValuesIn(kPaneCases), CaseName<PaneCase>);

struct StateCase {
    const char* name;
    std::uint32_t style;
    int visible0, collapsed0, visible1, collapsed1;
    // A sum of one value for each fact: 16 if pane 0 is visible, 8 if it is collapsed, 4 if pane 1
    // is visible, 2 if it is collapsed, and 1 if they are stacked. Both visible and stacked with
    // pane 1 collapsed is 16 + 4 + 2 + 1 = 23.
    int state;
    bool barShown;
    SplitterRect bar;    // checked when shown
    SplitterRect pane0;  // pane 0's rectangle afterwards
    SplitterRect pane1;
};

void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name;
}

class LayoutStates : public ::testing::TestWithParam<StateCase> {};

// Every case starts from both panes laid out at 200 over 600 x 400, then changes the panes.
TEST_P(LayoutStates, RectanglesOfEachState) {
    const StateCase& c = GetParam();
    BiSplitterLayout layout = MakeLayout(c.style, 0, 0);
    const SplitterRect client = Client(600, 400);
    // Gives both panes real rectangles first. A pane that a state does not lay out keeps them, and
    // the table expects exactly that: with only pane 1 visible, pane 0 still reads kLeft.
    layout.SetSplitterPos(200, client);
    layout.m_panes[0].m_bVisible = c.visible0;
    layout.m_panes[0].m_bCollapsed = c.collapsed0;
    layout.m_panes[1].m_bVisible = c.visible1;
    layout.m_panes[1].m_bCollapsed = c.collapsed1;
    // The state is worked out from the style and the pane flags alone, so it is right before the
    // layout is recalculated.
    EXPECT_EQ(layout.LayoutState(), c.state);
    layout.RecalcLayout(client);
    EXPECT_EQ(static_cast<bool>(layout.m_bShowBar), c.barShown);
    // A hidden bar's rectangle has no meaning, so the table leaves it empty and it is not
    // compared.
    if (c.barShown) {
        EXPECT_EQ(layout.m_rcBar, c.bar);
    }
    EXPECT_EQ(layout.m_panes[0].m_rcPane, c.pane0);
    EXPECT_EQ(layout.m_panes[1].m_rcPane, c.pane1);
}

constexpr SplitterRect kWhole{0, 0, 600, 400};
// The starting rectangles at position 200 with a bar of 5, so the second pane begins at 205. In
// the table they also stand for a pane that was left as it was.
constexpr SplitterRect kLeft{0, 0, 200, 400};
constexpr SplitterRect kRight{205, 0, 600, 400};
constexpr SplitterRect kTop{0, 0, 600, 200};
constexpr SplitterRect kBottom{0, 205, 600, 400};

// clang-format off
const StateCase kStateCases[] = {
    {"NoPaneVisible", 0x31, 0, 0, 0, 0, 0, false, {}, kLeft, kRight},
    {"OnlyPaneOne", 0x31, 0, 0, 1, 0, 4, false, {}, kLeft, kWhole},
    {"OnlyPaneOneStacked", 0x32, 0, 0, 1, 0, 5, false, {}, kTop, kWhole},
    {"OnlyPaneZero", 0x31, 1, 0, 0, 0, 16, false, {}, kWhole, kRight},
    {"OnlyPaneZeroCollapsedItself", 0x31, 1, 1, 0, 0, 24, false, {}, kWhole, kRight},
    {"BothSideBySide", 0x31, 1, 0, 1, 0, 20, true, {200, 0, 205, 400}, kLeft, kRight},
    {"BothStacked", 0x32, 1, 0, 1, 0, 21, true, {0, 200, 600, 205}, kTop, kBottom},
    {"PaneOneCollapsed", 0x31, 1, 0, 1, 1, 22, true, {595, 0, 600, 400}, {0, 0, 595, 400}, kRight},
    {"PaneOneCollapsedStacked", 0x32, 1, 0, 1, 1, 23, true, {0, 395, 600, 400}, {0, 0, 600, 395}, kBottom},
    {"PaneZeroCollapsed", 0x31, 1, 1, 1, 0, 28, true, {0, 0, 5, 400}, kLeft, {5, 0, 600, 400}},
    {"PaneZeroCollapsedStacked", 0x32, 1, 1, 1, 0, 29, true, {0, 0, 600, 5}, kTop, {0, 5, 600, 400}},
    {"BothCollapsedChangesNothing", 0x31, 1, 1, 1, 1, 30, true, {200, 0, 205, 400}, kLeft, kRight},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Splitter, LayoutStates, ::testing::ValuesIn(kStateCases),
                         CaseName<StateCase>);

TEST(SplitterLayout, CollapseAndRestoreEachPaneInBothOrientations) {
    for (const std::uint32_t style : {0x31u, 0x32u}) {
        for (int pane = 0; pane < 2; ++pane) {
            BiSplitterLayout layout = MakeLayout(style, 0, 0);
            const SplitterRect client = Client(600, 400);
            layout.SetSplitterPos(150, client);
            layout.ToggleMaximizePane(pane, client);
            EXPECT_TRUE(layout.m_panes[pane].m_bCollapsed);
            const CPane& other = layout.m_panes[1 - pane];
            // The pane that stays open must cover all but the bar: 595 x 400 side by side or 600 x
            // 395 stacked. Comparing areas lets one check serve both panes, whichever end the bar
            // has moved to.
            EXPECT_EQ(other.m_rcPane.Width() * other.m_rcPane.Height(),
                      (style == 0x31 ? 595 * 400 : 600 * 395))
                << "style " << style << " pane " << pane;
            // The second toggle on the same pane undoes the first and has to bring back the
            // position from before the collapse, not the bar's place at the edge.
            layout.ToggleMaximizePane(pane, client);
            EXPECT_FALSE(layout.m_panes[0].m_bCollapsed);
            EXPECT_FALSE(layout.m_panes[1].m_bCollapsed);
            EXPECT_EQ(layout.m_nSplitPos, 150) << "style " << style << " pane " << pane;
            ExpectTwoPanes(layout, client);
        }
    }
}

// Toggling never leaves both panes collapsed: collapsing pane 1 opens pane 0 again. The state 22
// is both visible, 16 + 4, plus 2 for the collapsed pane 1.
TEST(SplitterLayout, CollapsingOnePaneRestoresTheOther) {
    BiSplitterLayout layout = MakeLayout(0x31, 0, 0);
    const SplitterRect client = Client(600, 400);
    layout.SetSplitterPos(200, client);
    layout.ToggleMaximizePane(0, client);
    layout.ToggleMaximizePane(1, client);
    EXPECT_FALSE(layout.m_panes[0].m_bCollapsed);
    EXPECT_TRUE(layout.m_panes[1].m_bCollapsed);
    EXPECT_EQ(layout.LayoutState(), 22);
}

TEST(SplitterLayout, RestoreWithoutOrientationOnlyClearsTheCollapse) {
    BiSplitterLayout layout = MakeLayout(0x31, 0, 0);
    const SplitterRect client = Client(600, 400);
    layout.SetSplitterPos(200, client);
    layout.ToggleMaximizePane(1, client);
    // Takes the orientation away while pane 1 is collapsed. The toggle then clears the flag but
    // lays nothing out, so the bar stays at 595, where the collapse put it, and the remembered
    // position stays 200.
    layout.m_dwStyle = 0x30;
    layout.ToggleMaximizePane(1, client);
    EXPECT_FALSE(layout.m_panes[1].m_bCollapsed);
    EXPECT_EQ(layout.m_nBasePos, 200);
    EXPECT_EQ(layout.m_rcBar, (SplitterRect{595, 0, 600, 400}));
}

// The buttons sit around the middle of the bar's length, here 200. Pane 0's runs from 164 to 182
// and pane 1's from 218 to 236, each ending or starting 18 from the middle. They are as wide as
// the bar. On the stacked bar the middle is 300, so pane 1's button runs from 318 to 336.
TEST(SplitterLayout, BarButtonsAlongTheBar) {
    BiSplitterLayout side = MakeLayout(0x31, 0x400, 0x800);
    side.SetSplitterPos(200, Client(600, 400));
    EXPECT_EQ(static_cast<const SplitterRect&>(side.m_barButtons[0]),
              (SplitterRect{200, 200 - 36, 205, 200 - 36 + 18}));
    EXPECT_EQ(static_cast<const SplitterRect&>(side.m_barButtons[1]),
              (SplitterRect{200, 200 + 54 - 36, 205, 200 + 54 - 36 + 18}));

    BiSplitterLayout stacked = MakeLayout(0x32, 0, 0x400);
    stacked.SetSplitterPos(100, Client(600, 400));
    // Pane 0 has no button flag here, so its rectangle stays empty, and pane 1's button does not
    // move into the free place.
    EXPECT_TRUE(stacked.m_barButtons[0].IsEmpty());
    EXPECT_EQ(static_cast<const SplitterRect&>(stacked.m_barButtons[1]),
              (SplitterRect{300 + 18, 100, 300 + 36, 105}));
}

// Caption buttons and bar buttons on both panes of a side-by-side splitter at 200 over 600 x 400.
BiSplitterLayout ButtonLayout() {
    BiSplitterLayout layout = MakeLayout(0x21, 0x650, 0x650);
    layout.SetSplitterPos(200, Client(600, 400));
    return layout;
}

struct HitCase {
    const char* name;
    int x, y;
    int hit;
};

void PrintTo(const HitCase& c, std::ostream* out) {
    *out << c.name;
}

class HitTest : public ::testing::TestWithParam<HitCase> {};

// Each case builds the layout anew, so no hover or collapse from another case can change the
// answer.
TEST_P(HitTest, Code) {
    const HitCase& c = GetParam();
    EXPECT_EQ(ButtonLayout().HitTest(c.x, c.y), c.hit);
}

// The bar covers x from 200 up to but not including 205, so 205 already belongs to pane 1. The
// buttons lie on the bar and win over it: at x = 202, y = 170 falls within 164 to 182 and hits
// pane 0's button, while y = 50 hits the bar.
const HitCase kHitCases[] = {
    {"CaptionButtonOfPaneZero", 190, 5, kHitCaptionButton0},
    {"CaptionButtonOfPaneOne", 590, 5, kHitCaptionButton1},
    {"Bar", 202, 50, kHitBar},
    {"BarRightEdgeIsOutside", 205, 50, kHitNothing},
    {"BarButtonOfPaneZero", 202, 170, kHitBarButton0},
    {"BarButtonOfPaneOne", 202, 220, kHitBarButton1},
    {"InsidePaneZero", 100, 100, kHitNothing},
};

INSTANTIATE_TEST_SUITE_P(Splitter, HitTest, ::testing::ValuesIn(kHitCases), CaseName<HitCase>);

TEST(SplitterLayout, HiddenBarAndCollapsedPanesAreNotHit) {
    BiSplitterLayout layout = ButtonLayout();
    // The flags are changed without a new layout, so the old rectangles are still in place.
    // HitTest has to look at the flags itself, and a hidden bar takes its buttons with it while
    // the caption buttons stay.
    layout.m_bShowBar = 0;
    EXPECT_EQ(layout.HitTest(202, 50), kHitNothing);
    EXPECT_EQ(layout.HitTest(202, 170), kHitNothing);
    EXPECT_EQ(layout.HitTest(190, 5), kHitCaptionButton0);
    layout.m_panes[0].m_bCollapsed = 1;
    EXPECT_EQ(layout.HitTest(190, 5), kHitNothing);
    layout.m_panes[1].m_bVisible = 0;
    EXPECT_EQ(layout.HitTest(590, 5), kHitNothing);
}

// A step changes at most one button and returns its number, or -1 when nothing is left to change.
// The number tells the caller which button to redraw. Number 0 is pane 0's caption button and 3 is
// pane 1's bar button.
TEST(SplitterLayout, HoverMovesOneButtonAStep) {
    BiSplitterLayout layout = ButtonLayout();
    EXPECT_EQ(layout.HoverStep(202, 220), 3);
    EXPECT_EQ(layout.m_barButtons[1].m_nState, kBtnHot);
    EXPECT_EQ(layout.HoverStep(202, 220), -1);
    // To the caption button of pane 0: first it lights, then the bar button goes out.
    EXPECT_EQ(layout.HoverStep(190, 5), 0);
    // For one step both buttons are lit, so a caller has to go on stepping until it gets -1.
    EXPECT_EQ(layout.m_barButtons[1].m_nState, kBtnHot);
    EXPECT_EQ(layout.HoverStep(190, 5), 3);
    EXPECT_EQ(layout.m_barButtons[1].m_nState, kBtnNormal);
    EXPECT_EQ(layout.HoverStep(190, 5), -1);
    // The result tells whether any button had to change, so the second call, with all of them
    // normal, gives false.
    EXPECT_TRUE(layout.ResetButtons());
    EXPECT_EQ(layout.m_panes[0].m_btnCaption.m_nState, kBtnNormal);
    EXPECT_FALSE(layout.ResetButtons());
}

struct TrackCase {
    const char* name;
    std::uint32_t style;
    int x, y;
    SplitterRect tracker;
};

void PrintTo(const TrackCase& c, std::ostream* out) {
    *out << c.name;
}

class Tracker : public ::testing::TestWithParam<TrackCase> {};

// The frame's panes (no borders) split at 200 over 600 x 400.
TEST_P(Tracker, FollowsThePointerWithinTheLimits) {
    const TrackCase& c = GetParam();
    BiSplitterLayout layout = MakeLayout(c.style, 0x108, 0x100);
    const SplitterRect client = Client(600, 400);
    // The position where the drag starts. A pointer that the tracker does not follow leaves it
    // here, as in AboveTheClientStays.
    layout.SetSplitterPos(200, client);
    layout.BeginTracking();
    EXPECT_EQ(layout.m_nTrackState, kTrackBar);
    layout.TrackTo(c.x, c.y, client);
    EXPECT_EQ(layout.m_rcTracker, c.tracker);
}

// The tracker's near edge goes to the pointer and is held so that the bar stays inside the client:
// 700 stops at 600 - 5 = 595, and -20 stops at 0. Side by side, a pointer above the client moves
// nothing, so the tracker keeps 200.
const TrackCase kTrackCases[] = {
    {"Inside", 0x31, 300, 10, {300, 0, 305, 400}},
    {"BeyondPaneOnesRightEdge", 0x31, 700, 10, {595, 0, 600, 400}},
    {"LeftOfPaneZero", 0x31, -20, 10, {0, 0, 5, 400}},
    {"AboveTheClientStays", 0x31, 300, -50, {200, 0, 205, 400}},
    {"StackedInside", 0x32, 10, 300, {0, 300, 600, 305}},
    {"StackedBelow", 0x32, 10, 500, {0, 395, 600, 400}},
    {"StackedAbove", 0x32, 10, -3, {0, 0, 600, 5}},
    // Without an orientation bit the base extent is the height, and the tracker stays.
    {"NoOrientation", 0x30, 300, 10, {300, 0, 305, 400}},
};

INSTANTIATE_TEST_SUITE_P(Splitter, Tracker, ::testing::ValuesIn(kTrackCases), CaseName<TrackCase>);

TEST(SplitterLayout, ReleasingBeyondTheRightEdgeSplitsThere) {
    BiSplitterLayout layout = MakeLayout(0x31, 0x108, 0x100);
    const SplitterRect client = Client(600, 400);
    layout.SetSplitterPos(200, client);
    layout.BeginTracking();
    layout.TrackTo(900, 100, client);
    // This is how a drag ends: the tracker's position becomes the splitter's. The pointer at 900
    // was already held at 595, so pane 1 ends up empty, from 600 to 600, and the bar is still
    // fully visible.
    layout.SetSplitterPos(layout.TrackerPosition(), client);
    EXPECT_EQ(layout.m_nSplitPos, 595);
    ExpectTwoPanes(layout, client);
}

}  // namespace
}  // namespace velmarq::ui
