// The rectangles of the two-pane splitter: panes, captions, buttons, the bar and the drag tracker,
// computed without any window so that every layout rule can be checked by numbers.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class QWidget;

namespace velmarq::ui {

// Splitter style bits.
inline constexpr std::uint32_t kSplitSideBySide = 0x01;
inline constexpr std::uint32_t kSplitStacked = 0x02;
inline constexpr std::uint32_t kSplitResizeMask = 0x1C;
inline constexpr std::uint32_t kSplitKeepSecond = 0x08;
inline constexpr std::uint32_t kSplitKeepProportion = 0x10;
inline constexpr std::uint32_t kSplit3D = 0x20;

// Pane flag bits.
inline constexpr std::uint32_t kPaneBorderMask = 0x003;
inline constexpr std::uint32_t kPaneCaptionFrameMask = 0x00C;
inline constexpr std::uint32_t kPaneCaptionFrameSingle = 0x004;
inline constexpr std::uint32_t kPaneCaptionFrameDouble = 0x008;
inline constexpr std::uint32_t kPaneCaptionMask = 0x030;
inline constexpr std::uint32_t kPaneCaptionSmall = 0x010;
inline constexpr std::uint32_t kPaneCaptionNormal = 0x020;
inline constexpr std::uint32_t kPaneLookMask = 0x1C0;
inline constexpr std::uint32_t kPaneLook3D = 0x040;
inline constexpr std::uint32_t kPaneLook3DDouble = 0x080;
inline constexpr std::uint32_t kPaneLookFlat = 0x100;
inline constexpr std::uint32_t kPaneCloseButton = 0x200;
inline constexpr std::uint32_t kPaneBarButton = 0x400;
inline constexpr std::uint32_t kPaneBarButtonSmall = 0x800;
inline constexpr std::uint32_t kPaneBarButtonMask = 0xC00;

// Hit codes.
inline constexpr int kHitNothing = 0;
inline constexpr int kHitBar = 1;
inline constexpr int kHitCaptionButton0 = 2;
inline constexpr int kHitCaptionButton1 = 3;
inline constexpr int kHitBarButton0 = 4;
inline constexpr int kHitBarButton1 = 5;

// Button states.
inline constexpr int kBtnHot = 0;
inline constexpr int kBtnPressed = 1;
inline constexpr int kBtnNormal = 2;

// Tracking states: idle, dragging the bar; 2 to 5 are the pressed button's hit code.
inline constexpr int kTrackIdle = 0;
inline constexpr int kTrackBar = 1;

// A rectangle with exclusive right and bottom edges.
struct SplitterRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    void Offset(int dx, int dy);
    bool operator==(const SplitterRect&) const = default;
};

// For test failure messages.
void PrintTo(const SplitterRect& rect, std::ostream* out);

class CBtn : public SplitterRect {
  public:
    virtual ~CBtn() = default;
    CBtn() = default;
    CBtn(const CBtn&) = default;
    CBtn& operator=(const CBtn&) = default;
    CBtn& operator=(const SplitterRect& r) {
        SplitterRect::operator=(r);
        return *this;
    }

    int m_nState = kBtnNormal;
};

class CPane {
  public:
    virtual ~CPane() = default;

    std::uint32_t m_dwFlags = 0;
    int m_bCollapsed = 0;
    int m_bVisible = 1;
    QWidget* m_pWnd = nullptr;  // not owned
    std::string m_strTitle;     // UTF-8
    SplitterRect m_rcPane;
    SplitterRect m_rcCaption;
    CBtn m_btnCaption;
    SplitterRect m_rcWindow;

    int BorderWidth() const { return static_cast<int>(m_dwFlags & kPaneBorderMask); }
    bool HasCaption() const;
};

// What the system says about captions and caption buttons, in pixels.
struct SplitterMetrics {
    int smallCaptionHeight = 15;
    int captionHeight = 19;
    int buttonWidth = 18;
    int buttonHeight = 18;
};

// Rounds a * b / c to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

class BiSplitterLayout {
  public:
    // The five-bit state of the panes and the orientation.
    int LayoutState() const;
    void RecalcLayout(const SplitterRect& client);
    void LayoutSideBySide(const SplitterRect& client);
    void LayoutStacked(const SplitterRect& client);
    void SetBarRect(const SplitterRect& bar);
    void LayoutPane(int i, const SplitterRect& rect);
    void SetSplitterPos(int position, const SplitterRect& client);
    void ToggleMaximizePane(int i, const SplitterRect& client);

    int HitTest(int x, int y) const;
    // Hit codes 2 to 5 name a button; anything else gives null.
    CBtn* Button(int hit);
    // Moves the hover one step towards the pointer's button: the index (0 to 3, in hit-code
    // order) of the button whose state changed, or -1 when all are already where they belong.
    int HoverStep(int x, int y);
    // Every button back to normal; true when one changed.
    bool ResetButtons();

    void BeginTracking();
    void TrackTo(int x, int y, const SplitterRect& client);
    // The split position the tracker stands for.
    int TrackerPosition() const;

    std::uint32_t m_dwStyle = 0;
    CPane m_panes[2];
    int m_nBarWidth = 3;
    SplitterRect m_rcBar;
    int m_bShowBar = 1;
    CBtn m_barButtons[2];
    int m_nSplitPos = 0;
    int m_nBasePos = 0;
    int m_nBaseExtent = 0;
    SplitterMetrics m_metrics;
    int m_nTrackState = kTrackIdle;
    SplitterRect m_rcTracker;

  private:
    void LayoutAlong(const SplitterRect& client, bool stacked);
    void MoveBarTo(int x, int y);
};

}  // namespace velmarq::ui
