/*
 * Computes where two panes, the bar between them, their captions and their buttons lie in a client
 * area; it draws nothing. RecalcLayout picks an arrangement from the panes' visible and collapsed
 * flags and hands the areas to LayoutPane and SetBarRect. HitTest, HoverStep and the tracking read
 * the rectangles stored there, so a layout has to come first. A drag goes through BeginTracking,
 * TrackTo and TrackerPosition and moves only a tracker rectangle; the panes follow once
 * SetSplitterPos is given the new position.
 */
#include "ui/navigation/bi_splitter_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>

namespace velmarq::ui {

void SplitterRect::Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void PrintTo(const SplitterRect& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
         << ")";
}

// The masked bits are compared as one value: anything but small or normal counts as no caption.
bool CPane::HasCaption() const {
    const std::uint32_t caption = m_dwFlags & kPaneCaptionMask;
    return caption == kPaneCaptionSmall || caption == kPaneCaptionNormal;
}

// a * b / c, rounded to the nearest whole number with halves away from zero: 5 * 1 / 2 gives 3 and
// -5 * 1 / 2 gives -3. The product is taken in 64 bits, so it cannot overflow. A zero divisor or a
// result outside int gives -1, which a caller cannot tell from a true -1.
int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t n = static_cast<std::int64_t>(a) * b;
    std::int64_t q = n / c;
    const std::int64_t r = n % c;
    if (2 * std::llabs(r) >= std::llabs(static_cast<std::int64_t>(c))) {
        q += ((n < 0) == (c < 0)) ? 1 : -1;
    }
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) {
        return -1;
    }
    return static_cast<int>(q);
}

// One number for the switch in RecalcLayout: 16 and 8 for the first pane visible and collapsed, 4
// and 2 for the second, 1 for stacked. Both panes open and stacked give 16 + 4 + 1 = 21; side by
// side with the second collapsed gives 16 + 4 + 2 = 22.
int BiSplitterLayout::LayoutState() const {
    return (m_panes[0].m_bVisible ? 16 : 0) | (m_panes[0].m_bCollapsed ? 8 : 0) |
           (m_panes[1].m_bVisible ? 4 : 0) | (m_panes[1].m_bCollapsed ? 2 : 0) |
           ((m_dwStyle & kSplitStacked) ? 1 : 0);
}

void BiSplitterLayout::RecalcLayout(const SplitterRect& client) {
    const int state = LayoutState();
    const int barWidth = m_rcBar.IsEmpty() ? m_nBarWidth : m_rcBar.Width();
    const int barHeight = m_rcBar.IsEmpty() ? m_nBarWidth : m_rcBar.Height();
    switch (state) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 8:
        case 9:
            m_bShowBar = 0;
            break;
        // Only the second pane is visible: it takes the whole client, whether or not it is marked
        // collapsed.
        case 4:
        case 5:
        case 6:
        case 7:
        case 12:
        case 13:
        case 14:
        case 15:
            m_bShowBar = 0;
            LayoutPane(1, client);
            break;
        // The same for the first pane alone.
        case 16:
        case 17:
        case 18:
        case 19:
        case 24:
        case 25:
        case 26:
        case 27:
            m_bShowBar = 0;
            LayoutPane(0, client);
            break;
        case 20:
        case 21:
            // An empty client leaves the split and all rectangles as they were, so it cannot
            // squeeze the split to 0.
            if (!client.IsEmpty()) {
                LayoutAlong(client, state == 21);
            }
            break;
        // One pane collapsed: the bar keeps its thickness at the collapsed side, spanning the
        // client (rebuilt, so that a resize while collapsed keeps the bar whole).
        case 22:
            // Only the open pane is laid out here and in the next three cases. The collapsed one
            // keeps its old rectangle, from which ToggleMaximizePane later finds the split again.
            SetBarRect({client.right - barWidth, 0, client.right, client.Height()});
            LayoutPane(0, {client.left, client.top, client.right - barWidth, client.bottom});
            m_bShowBar = 1;
            break;
        case 23:
            SetBarRect({0, client.bottom - barHeight, client.Width(), client.bottom});
            LayoutPane(0, {client.left, client.top, client.right, client.bottom - barHeight});
            m_bShowBar = 1;
            break;
        case 28:
            SetBarRect({0, 0, barWidth, client.Height()});
            LayoutPane(1, {client.left + barWidth, client.top, client.right, client.bottom});
            m_bShowBar = 1;
            break;
        case 29:
            SetBarRect({0, 0, client.Width(), barHeight});
            LayoutPane(1, {client.left, client.top + barHeight, client.right, client.bottom});
            m_bShowBar = 1;
            break;
        default:
            break;
    }
}

void BiSplitterLayout::LayoutSideBySide(const SplitterRect& client) {
    LayoutAlong(client, false);
}

void BiSplitterLayout::LayoutStacked(const SplitterRect& client) {
    LayoutAlong(client, true);
}

void BiSplitterLayout::LayoutAlong(const SplitterRect& client, bool stacked) {
    const int low = stacked ? client.top : client.left;
    const int high = stacked ? client.bottom : client.right;
    // Without a base extent yet, the present one becomes the base, so the first layout does not
    // shift or scale the split.
    if (m_nBaseExtent == 0) {
        m_nBaseExtent = high - low;
    }
    int position = m_nSplitPos;
    switch (m_dwStyle & kSplitResizeMask) {
        case kSplitKeepSecond:
            // The split moves by as much as the client grew: 300 in a client of 400 becomes 400 in
            // one of 500. The base is stored before the limits below apply, so a split pushed in
            // by a small client returns to its place when the client grows back.
            position = m_nBasePos - low - m_nBaseExtent + high;
            m_nBasePos = position;
            m_nBaseExtent = high - low;
            break;
        case kSplitKeepProportion:
            // The base stays as it was, so rounding does not add up over many resizes: 100 of 400
            // gives 150 at 600, and 100 again at 400.
            position = MulDiv(m_nBasePos, high - low, m_nBaseExtent);
            break;
        default:
            break;
    }
    // Each pane keeps at least twice its border width. With borders of 2, a bar of 6 and a client
    // from 0 to 400, the split stays between 4 and 390; where the two limits cross, the maximum
    // wins.
    const int minimum = 2 * m_panes[0].BorderWidth();
    const int maximum = high - 2 * m_panes[1].BorderWidth() - m_nBarWidth - low;
    position = std::max(position, minimum);
    position = std::min(position, maximum);
    // A client narrower than the bar puts the maximum below zero; the split never leaves it.
    position = std::max(position, 0);
    m_nSplitPos = position;

    // In a client too small for the bar, the second pane starts at the client's edge, not beyond
    // it.
    const int secondStart = std::min(position + m_nBarWidth, high);
    if (stacked) {
        LayoutPane(0, {client.left, client.top, client.right, position});
        LayoutPane(1, {client.left, secondStart, client.right, client.bottom});
        SetBarRect({0, position, client.Width(), position + m_nBarWidth});
    } else {
        LayoutPane(0, {client.left, client.top, position, client.bottom});
        LayoutPane(1, {secondStart, client.top, client.right, client.bottom});
        SetBarRect({position, 0, position + m_nBarWidth, client.Height()});
    }
    m_bShowBar = 1;
}

// Stores the bar and places its buttons anew, so they follow each move of the bar. A pane without
// the bar button flag gets an empty rectangle.
void BiSplitterLayout::SetBarRect(const SplitterRect& bar) {
    m_rcBar = bar;
    const int cx = m_metrics.buttonWidth;
    const int cy = m_metrics.buttonHeight;
    for (int i = 0; i < 2; ++i) {
        CBtn& button = m_barButtons[i];
        if ((m_panes[i].m_dwFlags & kPaneBarButtonMask) == 0) {
            button = SplitterRect{};
        } else if (m_dwStyle & kSplitSideBySide) {
            const int top = bar.Height() / 2 + 3 * i * cy - 2 * cx;
            button = SplitterRect{bar.left, top, bar.right, top + cy};
        } else if (m_dwStyle & kSplitStacked) {
            // The two buttons lie evenly about the middle: a bar 400 wide with buttons of 10 puts
            // them at 180 to 190 and 210 to 220.
            const int left = bar.Width() / 2 + (3 * i - 2) * cx;
            button = SplitterRect{left, bar.top, left + cx, bar.bottom};
        } else {
            button = SplitterRect{};
        }
    }
}

void BiSplitterLayout::LayoutPane(int i, const SplitterRect& rect) {
    CPane& pane = m_panes[i];
    const int e = pane.BorderWidth();
    // Bits 2 and 3 of the flags, so 0 to 3; it insets the caption's button and, doubled in the 3D
    // style, makes the caption higher.
    const int c = static_cast<int>((pane.m_dwFlags >> 2) & 3);
    const int d = (m_dwStyle & kSplit3D) ? 2 * c : c;
    pane.m_rcPane = rect;
    int captionHeight = 0;
    if (!pane.HasCaption()) {
        pane.m_rcCaption = {};
        pane.m_btnCaption = SplitterRect{};
    } else {
        const int h = (pane.m_dwFlags & kPaneCaptionMask) == kPaneCaptionSmall
                          ? m_metrics.smallCaptionHeight
                          : m_metrics.captionHeight;
        captionHeight = d + h;
        pane.m_rcCaption = {rect.left + e, rect.top + e, rect.right - e,
                            rect.top + e + captionHeight};
        // The button is a square of side h and is left out when the caption is too narrow. For a
        // pane from 0 to 100 with e = 1, c = 1 and h = 16, the room is 96 and the button spans 82
        // to 98.
        const bool fits = h <= (rect.right - e - 2 * c) - (rect.left + e);
        if ((pane.m_dwFlags & kPaneCloseButton) && fits) {
            const int y = (m_dwStyle & kSplit3D) ? pane.m_rcCaption.top + c : pane.m_rcCaption.top;
            pane.m_btnCaption = SplitterRect{rect.right - e - c - h, y, rect.right - e - c, y + h};
        } else {
            pane.m_btnCaption = SplitterRect{};
        }
    }
    SplitterRect window{rect.left + e, rect.top + e + captionHeight, rect.right - e,
                        rect.bottom - e};
    // A pane smaller than its border and caption gives its window no room rather than a negative
    // size.
    window.right = std::max(window.right, window.left);
    window.bottom = std::max(window.bottom, window.top);
    pane.m_rcWindow = window;
}

// Position and extent are stored together as the new base, so each resize mode yields exactly this
// position in the layout that follows, before its limits apply.
void BiSplitterLayout::SetSplitterPos(int position, const SplitterRect& client) {
    m_nSplitPos = position;
    m_nBasePos = position;
    m_nBaseExtent = (m_dwStyle & kSplitSideBySide) ? client.Width() : client.Height();
    RecalcLayout(client);
}

// Collapses pane i and opens the other one; called again for the same pane, it opens both with the
// split where it was.
void BiSplitterLayout::ToggleMaximizePane(int i, const SplitterRect& client) {
    CPane& pane = m_panes[i];
    if (!pane.m_bCollapsed) {
        pane.m_bCollapsed = 1;
        m_panes[1 - i].m_bCollapsed = 0;
        RecalcLayout(client);
        return;
    }
    m_panes[0].m_bCollapsed = 0;
    m_panes[1].m_bCollapsed = 0;
    int position = 0;
    int extent = 0;
    if (m_dwStyle & kSplitSideBySide) {
        // The pane's edge from before it collapsed gives the split: a second pane that began at
        // 206 behind a bar of 6 gives 200. It is paired with the present extent, so a resize in
        // the meantime does not scale it.
        position = i == 0 ? pane.m_rcPane.right : pane.m_rcPane.left - m_nBarWidth;
        extent = client.Width();
    } else if (m_dwStyle & kSplitStacked) {
        position = i == 0 ? pane.m_rcPane.bottom : pane.m_rcPane.top - m_nBarWidth;
        extent = client.Height();
    } else {
        return;
    }
    m_nSplitPos = position;
    m_nBasePos = position;
    m_nBaseExtent = extent;
    RecalcLayout(client);
}

int BiSplitterLayout::HitTest(int x, int y) const {
    for (int i = 0; i < 2; ++i) {
        const CPane& pane = m_panes[i];
        // A hidden or collapsed pane still holds the button rectangle of its last layout, so its
        // flags are asked first.
        if (pane.m_bVisible && !pane.m_bCollapsed && pane.m_btnCaption.Contains(x, y)) {
            return kHitCaptionButton0 + i;
        }
    }
    if (!m_bShowBar) {
        return kHitNothing;
    }
    // The buttons lie on the bar, so they are tested before it; otherwise the bar would take their
    // hits.
    if (m_barButtons[0].Contains(x, y)) {
        return kHitBarButton0;
    }
    if (m_barButtons[1].Contains(x, y)) {
        return kHitBarButton1;
    }
    return m_rcBar.Contains(x, y) ? kHitBar : kHitNothing;
}

CBtn* BiSplitterLayout::Button(int hit) {
    switch (hit) {
        case kHitCaptionButton0:
            return &m_panes[0].m_btnCaption;
        case kHitCaptionButton1:
            return &m_panes[1].m_btnCaption;
        case kHitBarButton0:
            return &m_barButtons[0];
        case kHitBarButton1:
            return &m_barButtons[1];
        default:
            return nullptr;
    }
}

// Changes at most one button per call and returns its number, or -1 when all four are right, so a
// caller repeats it until -1. Moving from the first caption button to the second returns 0, then
// 1, then -1. The four hit codes have to be consecutive, as Button's null for any other code would
// be dereferenced.
int BiSplitterLayout::HoverStep(int x, int y) {
    const int hit = HitTest(x, y);
    for (int k = 0; k < 4; ++k) {
        CBtn* button = Button(kHitCaptionButton0 + k);
        const int target = hit == kHitCaptionButton0 + k ? kBtnHot : kBtnNormal;
        if (button->m_nState != target) {
            button->m_nState = target;
            return k;
        }
    }
    return -1;
}

// Returns whether any button was not normal before, so false means that nothing changed.
bool BiSplitterLayout::ResetButtons() {
    bool changed = false;
    for (int hit = kHitCaptionButton0; hit <= kHitBarButton1; ++hit) {
        CBtn* button = Button(hit);
        changed = changed || button->m_nState != kBtnNormal;
        button->m_nState = kBtnNormal;
    }
    return changed;
}

// The tracker is a copy: the bar and the panes stay put during the drag.
void BiSplitterLayout::BeginTracking() {
    m_rcTracker = m_rcBar;
    m_nTrackState = kTrackBar;
}

// Puts the tracker's leading edge at the pointer, or at the nearer limit when the pointer is past
// an end. A pointer that leaves the client only across the direction of travel does not move it.
void BiSplitterLayout::TrackTo(int x, int y, const SplitterRect& client) {
    const std::uint32_t orientation = m_dwStyle & (kSplitSideBySide | kSplitStacked);
    if (orientation == kSplitSideBySide) {
        const SplitterRect limits{m_panes[0].m_rcWindow.left, client.top,
                                  m_panes[1].m_rcWindow.right, client.bottom};
        const int width = m_rcTracker.Width();
        if (limits.Contains(x, y)) {
            m_rcTracker.Offset(x - m_rcTracker.left, 0);
        } else if (x < limits.left) {
            m_rcTracker.Offset(limits.left - m_rcTracker.left, 0);
        } else if (x >= limits.right) {
            // Here the tracker's far edge meets the limit: with a limit of 400 and a width of 6,
            // its left goes to 394.
            m_rcTracker.Offset(limits.right - width - m_rcTracker.left, 0);
        }
    } else if (orientation == kSplitStacked) {
        // The bar's thickness is already taken off the lower limit, so the tracker's top may go
        // right to it: a window bottom of 300 and a bar of 6 stop it at 294.
        const SplitterRect limits{client.left, 0, client.right,
                                  m_panes[1].m_rcWindow.bottom - m_nBarWidth};
        if (limits.Contains(x, y)) {
            m_rcTracker.Offset(0, y - m_rcTracker.top);
        } else if (y < limits.top) {
            m_rcTracker.Offset(0, -m_rcTracker.top);
        } else if (y >= limits.bottom) {
            m_rcTracker.Offset(0, limits.bottom - m_rcTracker.top);
        }
    }
}

// The leading edge, which is the measure SetSplitterPos takes.
int BiSplitterLayout::TrackerPosition() const {
    return (m_dwStyle & kSplitSideBySide) ? m_rcTracker.left : m_rcTracker.top;
}

}  // namespace velmarq::ui
