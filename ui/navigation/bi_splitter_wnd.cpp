/*
 * Paints and drives a two-pane splitter widget while BiSplitterLayout holds all rectangles, flags
 * and tracking state. Changes to position, style or visibility go to m_layout first; then
 * PlaceWindows moves the pane windows to the new rectangles, and update() repaints the bar,
 * borders and captions. Mouse handlers turn hit codes into a tracking state on press, follow it on
 * move and act on release, so a drag moves only an overlay until the button is let go. A nested
 * splitter hides and shows itself through the pane of its parent splitter that holds it.
 */
#include "ui/navigation/bi_splitter_wnd.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVariant>

#include <algorithm>

#include "ui/navigation/splitter_paint.h"

namespace velmarq::ui {
namespace {

constexpr const char* kControlIdProperty = "velmarqControlId";

// The drag tracker: a halftone bar over the pane windows, which the splitter cannot paint over.
class SplitterTracker : public QWidget {
  public:
    // Mouse events pass through to what lies beneath, so the overlay takes none of the drag's
    // input. It starts hidden because TrackerRect reads its hidden flag as "no drag".
    explicit SplitterTracker(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
    }
};

// Also used on the tracking state, where a pressed button is stored as its hit code; idle (0) and
// bar dragging (1) fall outside the range 2 to 5.
bool IsButtonHit(int hit) {
    return hit >= kHitCaptionButton0 && hit <= kHitBarButton1;
}

}  // namespace

// Mouse tracking delivers moves with no button held, which the hover look and the cursor change
// depend on.
CBiSplitterWnd::CBiSplitterWnd(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_tracker = new SplitterTracker(this);
    UpdateMetrics();
    LoadSysColors();
}

CBiSplitterWnd::~CBiSplitterWnd() {
    // The children go after this object is gone; they must not call back into it.
    for (QObject* child : children()) {
        disconnect(child, nullptr, this, nullptr);
    }
    // A pane window may have been given another parent since it was set, and then the loop over
    // the children misses it.
    for (const CPane& pane : m_layout.m_panes) {
        if (pane.m_pWnd != nullptr) {
            disconnect(pane.m_pWnd, nullptr, this, nullptr);
        }
    }
}

// The explicit hide keeps the splitter from appearing together with its parent; SetPane or
// ShowPane shows it later. Metrics and colours are read again because font, style and palette can
// come from the new parent.
bool CBiSplitterWnd::Create(QWidget* parent, std::uint32_t style, int id) {
    setParent(parent);
    m_layout.m_dwStyle = style;
    setProperty(kControlIdProperty, id);
    hide();
    UpdateMetrics();
    LoadSysColors();
    return true;
}

// The same window is often watched twice, by AddView and then by SetPane. The unique connection
// makes the second call harmless, and it needs a member function as the slot, not a lambda.
void CBiSplitterWnd::WatchWindow(QWidget* window) {
    connect(window, &QObject::destroyed, this, &CBiSplitterWnd::OnWindowDestroyed,
            Qt::UniqueConnection);
}

void CBiSplitterWnd::OnWindowDestroyed(QObject* object) {
    // Compared as addresses only: the window is already half destroyed.
    for (CPane& pane : m_layout.m_panes) {
        // QObject is the first base of QWidget, so both pointers hold the same address without a
        // cast that would touch the dying object. The pane stays visible and merely has no window.
        if (static_cast<const void*>(pane.m_pWnd) == static_cast<const void*>(object)) {
            pane.m_pWnd = nullptr;
        }
    }
}

// The view waits hidden under its id until ReplacePaneWindow or SetPane puts it in a pane. A new
// child is stacked on top, so the tracker has to be raised again.
void CBiSplitterWnd::AddView(QWidget* view, int id) {
    view->setParent(this);
    view->setProperty(kControlIdProperty, id);
    view->hide();
    m_tracker->raise();
    WatchWindow(view);
}

// The view is shown but has no area, so it covers nothing until a pane gives it its rectangle.
QWidget* CBiSplitterWnd::CreateView(const std::function<QWidget*()>& make, int id) {
    QWidget* view = make ? make() : nullptr;
    if (view == nullptr) {
        return nullptr;
    }
    view->setParent(this);
    view->setProperty(kControlIdProperty, id);
    view->setGeometry(0, 0, 0, 0);
    view->show();
    m_tracker->raise();
    WatchWindow(view);
    return view;
}

// The new splitter is a child but not yet in a pane. It has to be handed to SetPane as well before
// its own hiding and showing go through this splitter.
CBiSplitterWnd* CBiSplitterWnd::CreateNestedSplitter(int id, std::uint32_t style) {
    auto* nested = new CBiSplitterWnd;
    nested->m_bAutoDelete = true;
    if (!nested->Create(this, style, id)) {
        delete nested;
        return nullptr;
    }
    m_tracker->raise();
    return nested;
}

int CBiSplitterWnd::ControlId(const QWidget* window) {
    const QVariant id = window != nullptr ? window->property(kControlIdProperty) : QVariant();
    return id.isValid() ? id.toInt() : -1;
}

// The search covers direct children only, and the tracker is skipped since it is an internal
// overlay without an id.
QWidget* CBiSplitterWnd::GetDlgItem(int id) const {
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget != m_tracker && ControlId(widget) == id) {
            return widget;
        }
    }
    return nullptr;
}

// The former window is neither hidden nor disconnected here. If it is destroyed later,
// OnWindowDestroyed finds it in no pane and does nothing.
void CBiSplitterWnd::SetPaneWindow(int pane, QWidget* window) {
    m_layout.m_panes[pane].m_pWnd = window;
    if (window != nullptr) {
        WatchWindow(window);
    }
}

// A null window keeps the one already in the pane. The window is placed by the rectangles of the
// last layout; this method does not compute new ones itself, so changed border or caption flags
// count from the next RecalcLayout.
int CBiSplitterWnd::SetPane(int pane, std::uint32_t flags, const QString& title, QWidget* window) {
    CPane& p = m_layout.m_panes[pane];
    p.m_dwFlags = flags;
    p.m_strTitle = title.toStdString();
    if (window != nullptr) {
        if (window->parentWidget() != this) {
            window->setParent(this);
        }
        window->setGeometry(ToQRect(p.m_rcWindow));
        window->raise();
        SetPaneWindow(pane, window);
        m_tracker->raise();
    }
    if (p.m_bVisible && isHidden()) {
        show();
    }
    PlaceWindows();
    SetActivePane(pane);
    return 1;
}

// The old window must be hidden first, because PlaceWindows handles only the windows now in the
// panes and would leave it on screen. An unknown id leaves the pane empty.
void CBiSplitterWnd::ReplacePaneWindow(int id, int pane) {
    CPane& p = m_layout.m_panes[pane];
    if (p.m_pWnd != nullptr) {
        p.m_pWnd->hide();
    }
    SetPaneWindow(pane, GetDlgItem(id));
    PlaceWindows();
}

// Removal comes before adding, so a bit named in both ends up set. For example, style 0x21 with
// 0x01 removed and 0x02 added becomes 0x22: side by side turns into stacked and the 3D bit stays.
void CBiSplitterWnd::ModifySplitterStyle(std::uint32_t remove, std::uint32_t add) {
    m_layout.m_dwStyle = (m_layout.m_dwStyle & ~remove) | add;
    RecalcLayout();
}

void CBiSplitterWnd::ModifyPaneFlags(int pane, std::uint32_t remove, std::uint32_t add) {
    std::uint32_t& flags = m_layout.m_panes[pane].m_dwFlags;
    flags = (flags & ~remove) | add;
    RecalcLayout();
}

// SplitterRect has exclusive right and bottom edges, so width and height serve directly as those
// edges.
SplitterRect CBiSplitterWnd::Client() const {
    return {0, 0, width(), height()};
}

void CBiSplitterWnd::RecalcLayout() {
    m_layout.RecalcLayout(Client());
    PlaceWindows();
    update();
}

void CBiSplitterWnd::SetSplitterPos(int position) {
    m_layout.SetSplitterPos(position, Client());
    PlaceWindows();
    update();
}

// Negative widths become 0. Nothing is laid out here; the new width shows after the next
// RecalcLayout or other layout call.
void CBiSplitterWnd::SetBarWidth(int width) {
    m_layout.m_nBarWidth = std::max(width, 0);
}

void CBiSplitterWnd::ToggleMaximizePane(int pane) {
    m_layout.ToggleMaximizePane(pane, Client());
    PlaceWindows();
    update();
}

// The pane windows follow the layout at once, rather than at the next paint: moving widgets while
// painting is not allowed here.
void CBiSplitterWnd::PlaceWindows() {
    for (const CPane& pane : m_layout.m_panes) {
        if (pane.m_pWnd == nullptr) {
            continue;
        }
        if (pane.m_bVisible && !pane.m_bCollapsed) {
            // Geometry is set before showing, so a window coming back does not first appear at its
            // old place.
            pane.m_pWnd->setGeometry(ToQRect(pane.m_rcWindow));
            pane.m_pWnd->show();
        } else {
            pane.m_pWnd->hide();
        }
    }
}

// Being a child is not enough: a nested splitter may have a parent splitter without sitting in
// either of its panes.
CBiSplitterWnd* CBiSplitterWnd::ParentSplitterHolding() const {
    auto* parent = qobject_cast<CBiSplitterWnd*>(parentWidget());
    if (parent == nullptr) {
        return nullptr;
    }
    for (const CPane& pane : parent->m_layout.m_panes) {
        if (pane.m_pWnd == this) {
            return parent;
        }
    }
    return nullptr;
}

// The request climbs through all enclosing splitters, since the parent's ShowPane calls
// ShowSplitter in turn when the parent is hidden too.
void CBiSplitterWnd::ShowSplitter() {
    if (CBiSplitterWnd* parent = ParentSplitterHolding()) {
        parent->ShowPaneByWindow(this);
        // ShowPane returns early when the parent's pane already counts as visible, and then this
        // widget may still be hidden. Laying out the parent shows it through PlaceWindows, unless
        // that pane is collapsed.
        if (isHidden()) {
            parent->RecalcLayout();
        }
    } else {
        show();
    }
}

// With the other pane visible, only this pane and the bar go. Otherwise this is the last pane, and
// the whole splitter goes with it.
void CBiSplitterWnd::HidePane(int pane) {
    CPane& p = m_layout.m_panes[pane];
    CPane& other = m_layout.m_panes[1 - pane];
    if (other.m_bVisible) {
        if (p.m_pWnd != nullptr) {
            p.m_pWnd->hide();
        }
        p.m_bVisible = 0;
        m_layout.m_bShowBar = 0;
        RecalcLayout();
        return;
    }
    // In a nested splitter the pane keeps its visible flag while the parent hides the pane around
    // it. ShowPane relies on this to bring the same pane back.
    if (CBiSplitterWnd* parent = ParentSplitterHolding()) {
        parent->HidePaneByWindow(this);
        return;
    }
    if (p.m_pWnd != nullptr) {
        p.m_pWnd->hide();
    }
    p.m_bVisible = 0;
    hide();
}

void CBiSplitterWnd::ShowPane(int pane) {
    CPane& p = m_layout.m_panes[pane];
    CPane& other = m_layout.m_panes[1 - pane];
    // Read before anything is shown, because the steps below depend on how the splitter stood when
    // the call began.
    const bool splitterShown = IsWindowVisible();
    if (p.m_bVisible) {
        if (!splitterShown) {
            ShowSplitter();
        }
        return;
    }
    p.m_bVisible = 1;
    // Example: pane 0 was the last one and the parent hid the splitter, so pane 0 still has its
    // visible flag. ShowPane(1) clears that flag and the bar stays off; ShowPane(0) would have
    // returned above with pane 0 shown again.
    if (other.m_bVisible && !splitterShown) {
        // Whatever the hidden splitter showed is replaced by this pane alone.
        if (other.m_pWnd != nullptr) {
            other.m_pWnd->hide();
        }
        other.m_bVisible = 0;
    }
    if (other.m_bVisible) {
        m_layout.m_bShowBar = 1;
    }
    if (!splitterShown) {
        ShowSplitter();
    }
    RecalcLayout();
}

void CBiSplitterWnd::HidePaneByWindow(QWidget* window) {
    for (int i = 0; i < 2; ++i) {
        if (m_layout.m_panes[i].m_pWnd == window) {
            HidePane(i);
        }
    }
}

void CBiSplitterWnd::ShowPaneByWindow(QWidget* window) {
    for (int i = 0; i < 2; ++i) {
        if (m_layout.m_panes[i].m_pWnd == window) {
            ShowPane(i);
        }
    }
}

// The index is remembered even if the pane has no window. mouseReleaseEvent uses it to give back
// the focus that a press on the splitter took.
void CBiSplitterWnd::SetActivePane(int pane) {
    if (QWidget* window = m_layout.m_panes[pane].m_pWnd) {
        window->setFocus(Qt::OtherFocusReason);
    }
    m_nActivePane = pane;
}

// A collapsed pane still counts as visible, and so does one whose splitter is shown inside a
// hidden ancestor: only the splitter's own hidden flag is asked.
bool CBiSplitterWnd::IsPaneVisible(int pane) const {
    return m_layout.m_panes[pane].m_bVisible && IsWindowVisible();
}

QRect CBiSplitterWnd::TrackerRect() const {
    return m_tracker->isHidden() ? QRect() : m_tracker->geometry();
}

void CBiSplitterWnd::UpdateMetrics() {
    const QFont base = font();
    m_captionFont = base;
    m_smallCaptionFont = base;
    // A QFont is sized in points or in pixels, and the unused size is -1. At 85 percent, 10 points
    // become 8.5 and 6 points are held at 6.0; 13 pixels become 11 by integer division, and 9
    // would give 7 but are held at 8.
    if (base.pointSizeF() > 0) {
        m_smallCaptionFont.setPointSizeF(std::max(6.0, base.pointSizeF() * 0.85));
    } else if (base.pixelSize() > 0) {
        m_smallCaptionFont.setPixelSize(std::max(8, base.pixelSize() * 85 / 100));
    }
    m_smallCaptionFont.setStyleStrategy(QFont::PreferAntialias);
    m_captionFont.setStyleStrategy(QFont::PreferAntialias);
    SplitterMetrics& m = m_layout.m_metrics;
    m.smallCaptionHeight = QFontMetrics(m_smallCaptionFont).height() + 4;
    m.captionHeight = std::max(QFontMetrics(m_captionFont).height() + 6,
                               style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const int button = style()->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, this);
    // A style that reports no button size gets square buttons two pixels lower than the caption.
    m.buttonWidth = button > 0 ? button : m.captionHeight - 2;
    m.buttonHeight = m.buttonWidth;
}

// The line and hot colours are not read from the palette and keep their fixed defaults.
void CBiSplitterWnd::LoadSysColors() {
    const QPalette& p = palette();
    m_colors.face = p.color(QPalette::Button);
    m_colors.shadow = p.color(QPalette::Dark);
    m_colors.highlight = p.color(QPalette::Light);
    m_colors.text = p.color(QPalette::ButtonText);
    m_colors.frame = p.color(QPalette::Shadow);
}

// The layout reads the caption and button sizes, so the metrics must be refreshed before it runs.
void CBiSplitterWnd::OnSettingChange() {
    UpdateMetrics();
    LoadSysColors();
    RecalcLayout();
}

void CBiSplitterWnd::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            OnSettingChange();
            break;
        default:
            break;
    }
    QWidget::changeEvent(event);
}

void CBiSplitterWnd::resizeEvent(QResizeEvent* event) {
    // An empty client keeps the last layout instead of squeezing the panes to nothing.
    if (width() > 0 && height() > 0) {
        RecalcLayout();
    }
    QWidget::resizeEvent(event);
}

void CBiSplitterWnd::UpdateCursor(int hit) {
    // During a drag the resize cursor stays even when the pointer runs off the bar.
    if (hit == kHitBar || m_layout.m_nTrackState == kTrackBar) {
        setCursor((m_layout.m_dwStyle & kSplitSideBySide) ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void CBiSplitterWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Focus is needed for Escape to reach keyPressEvent and cancel the tracking.
    setFocus(Qt::MouseFocusReason);
    if (m_layout.m_nTrackState != kTrackIdle) {
        return;
    }
    const QPoint at = event->position().toPoint();
    const int hit = m_layout.HitTest(at.x(), at.y());
    if (hit == kHitBar) {
        m_layout.BeginTracking();
        m_tracker->setGeometry(ToQRect(m_layout.m_rcTracker));
        m_tracker->raise();
        m_tracker->show();
    } else if (IsButtonHit(hit)) {
        // The hit code itself becomes the tracking state, so move and release know which button
        // was pressed without another hit test.
        m_layout.m_nTrackState = hit;
        m_layout.Button(hit)->m_nState = kBtnPressed;
        update();
    }
    UpdateCursor(hit);
}

void CBiSplitterWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int state = m_layout.m_nTrackState;
    if (state == kTrackIdle) {
        // HoverStep changes one button per call, so a pointer that jumps between two buttons can
        // need two move events to settle.
        if (m_layout.HoverStep(at.x(), at.y()) >= 0) {
            update();
        }
        UpdateCursor(m_layout.HitTest(at.x(), at.y()));
    } else if (state == kTrackBar) {
        m_layout.TrackTo(at.x(), at.y(), Client());
        m_tracker->setGeometry(ToQRect(m_layout.m_rcTracker));
    } else {
        // Sliding off a pressed button only changes its look; sliding back presses it again. Where
        // the pointer is at release decides.
        CBtn* button = m_layout.Button(state);
        const int look = button->Contains(at.x(), at.y()) ? kBtnPressed : kBtnNormal;
        if (button->m_nState != look) {
            button->m_nState = look;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CBiSplitterWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const int state = m_layout.m_nTrackState;
    // The state goes idle before any action runs. Hiding the last pane hides the splitter, and the
    // hideEvent that follows then finds nothing to cancel.
    m_layout.m_nTrackState = kTrackIdle;
    if (state == kTrackBar) {
        m_tracker->hide();
        SetSplitterPos(m_layout.TrackerPosition());
    } else if (IsButtonHit(state)) {
        CBtn* button = m_layout.Button(state);
        button->m_nState = kBtnNormal;
        update();
        if (button->Contains(at.x(), at.y())) {
            // Subtracting the first code of each pair gives the pane: state 3 hides pane 3 - 2 =
            // 1, and state 4 toggles pane 4 - 4 = 0.
            if (state <= kHitCaptionButton1) {
                HidePane(state - kHitCaptionButton0);
            } else {
                ToggleMaximizePane(state - kHitBarButton0);
            }
        }
    }
    if (state != kTrackIdle && m_nActivePane >= 0) {
        SetActivePane(m_nActivePane);
    }
    UpdateCursor(m_layout.HitTest(at.x(), at.y()));
}

// The split position needs no restoring, as a drag moves only the tracker. The release that comes
// later finds the idle state and performs no action.
void CBiSplitterWnd::CancelTracking() {
    const int state = m_layout.m_nTrackState;
    if (state == kTrackBar) {
        m_tracker->hide();
    } else if (IsButtonHit(state)) {
        m_layout.Button(state)->m_nState = kBtnNormal;
        update();
    }
    m_layout.m_nTrackState = kTrackIdle;
}

void CBiSplitterWnd::leaveEvent(QEvent* event) {
    // While a button is pressed its look belongs to mouseMoveEvent, so only an idle splitter
    // clears the hover.
    if (m_layout.m_nTrackState == kTrackIdle && m_layout.ResetButtons()) {
        update();
    }
    QWidget::leaveEvent(event);
}

void CBiSplitterWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_layout.m_nTrackState != kTrackIdle) {
        CancelTracking();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CBiSplitterWnd::hideEvent(QHideEvent* event) {
    // A splitter hidden in mid-drag may not get the release. Left in a tracking state, it would
    // ignore later presses on the bar and buttons.
    CancelTracking();
    QWidget::hideEvent(event);
}

void CBiSplitterWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawBar(painter);
    for (int i = 0; i < 2; ++i) {
        DrawPane(painter, i);
    }
}

namespace {

// The glyph of a pane's bar button: it points where the pane goes when the button is pressed.
int BarGlyph(int pane, bool collapsed, bool sideBySide) {
    const int normal = sideBySide ? kGlyphLeft : kGlyphDown;
    const int flipped = sideBySide ? kGlyphRight : kGlyphUp;
    // Side by side, pane 0 open gives true != false and points left; collapsed, it gives true !=
    // true and points right. Pane 1 is the mirror image.
    return (pane == 0) != collapsed ? normal : flipped;
}

}  // namespace

void CBiSplitterWnd::DrawBar(QPainter& painter) const {
    if (!m_layout.m_bShowBar) {
        return;
    }
    painter.fillRect(ToQRect(m_layout.m_rcBar), m_colors.face);
    const bool sideBySide = (m_layout.m_dwStyle & kSplitSideBySide) != 0;
    for (int i = 0; i < 2; ++i) {
        const CPane& pane = m_layout.m_panes[i];
        const std::uint32_t buttonFlags = pane.m_dwFlags & kPaneBarButtonMask;
        if (buttonFlags == 0) {
            continue;
        }
        const bool small = (buttonFlags & kPaneBarButtonSmall) != 0;
        const SplitterMetrics& m = m_layout.m_metrics;
        // With the default metrics this gives 15 - 4 = 11 for small buttons and 19 - 4 = 15 for
        // the others. Small wins if both size bits are set.
        const int glyphSize = (small ? m.smallCaptionHeight : m.captionHeight) - 4;
        DrawButton(painter, m_layout.m_barButtons[i], BarGlyph(i, pane.m_bCollapsed, sideBySide),
                   pane.m_dwFlags & kPaneLookMask, glyphSize, m_colors);
    }
}

void CBiSplitterWnd::DrawPane(QPainter& painter, int i) const {
    const CPane& pane = m_layout.m_panes[i];
    if (!pane.m_bVisible || pane.m_bCollapsed) {
        return;
    }
    const bool threeD = (m_layout.m_dwStyle & kSplit3D) != 0;
    const QRect outer = ToQRect(pane.m_rcPane);
    const int border = pane.BorderWidth();
    // Width 1 draws one edge, and width 2 adds a second edge one pixel further in. Widths 0 and 3
    // draw none.
    if (border == 1 || border == 2) {
        if (threeD) {
            DrawEdge(painter, outer, m_colors.shadow, m_colors.highlight);
        } else {
            DrawEdge(painter, outer, m_colors.line, m_colors.line);
        }
    }
    if (border == 2) {
        const QRect inner = outer.adjusted(1, 1, -1, -1);
        if (threeD) {
            DrawEdge(painter, inner, m_colors.frame, m_colors.face);
        } else {
            DrawEdge(painter, inner, m_colors.line, m_colors.line);
        }
    }
    if (pane.HasCaption()) {
        DrawCaption(painter, i);
    }
    // Drawn after the caption, whose background fill would otherwise cover the button.
    if ((pane.m_dwFlags & kPaneCloseButton) && !pane.m_btnCaption.IsEmpty()) {
        const bool small = (pane.m_dwFlags & kPaneCaptionMask) == kPaneCaptionSmall;
        const SplitterMetrics& m = m_layout.m_metrics;
        const int glyphSize = (small ? m.smallCaptionHeight : m.captionHeight) - 4;
        DrawButton(painter, pane.m_btnCaption, kGlyphClose, pane.m_dwFlags & kPaneLookMask,
                   glyphSize, m_colors);
    }
}

void CBiSplitterWnd::DrawCaption(QPainter& painter, int i) const {
    const CPane& pane = m_layout.m_panes[i];
    const std::uint32_t frame = pane.m_dwFlags & kPaneCaptionFrameMask;
    // Both frame bits together mean no caption drawing at all, neither background nor title.
    if (frame == kPaneCaptionFrameMask) {
        return;
    }
    const int border = pane.BorderWidth();
    const bool threeD = (m_layout.m_dwStyle & kSplit3D) != 0;
    // Clipping to the inside of the border keeps the caption off the edges that DrawPane has
    // already drawn.
    QRect r = ToQRect(pane.m_rcCaption)
                  .intersected(ToQRect(pane.m_rcPane).adjusted(border, border, -border, -border));
    if (r.isEmpty()) {
        return;
    }
    if (frame == kPaneCaptionFrameSingle && 2 * border <= r.width()) {
        if (threeD) {
            DrawEdge(painter, r, m_colors.highlight, m_colors.shadow);
            r.adjust(1, 1, -1, -1);
        } else {
            painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), m_colors.line);
            r.setBottom(r.bottom() - 1);
        }
    } else if (frame == kPaneCaptionFrameDouble) {
        if (threeD) {
            DrawEdge(painter, r, m_colors.highlight, m_colors.frame);
            DrawEdge(painter, r.adjusted(1, 1, -1, -1), m_colors.face, m_colors.shadow);
            r.adjust(2, 2, -2, -2);
        } else {
            // QRect's bottom() is the last row inside. For rows 0 to 18 the line fills rows 17 and
            // 18, and the caption then ends at row 16.
            painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), m_colors.line);
            r.setBottom(r.bottom() - 2);
        }
    }
    painter.fillRect(r, m_colors.face);
    // The right edge moves in only after the fill, so the background also lies under the close
    // button while the title stops short of it.
    r.setRight(r.right() - pane.m_btnCaption.Width());
    r.setLeft(r.left() + border);
    const bool normal = (pane.m_dwFlags & kPaneCaptionMask) == kPaneCaptionNormal;
    const QFont& captionFont = normal ? m_captionFont : m_smallCaptionFont;
    // In a very narrow pane the remaining width can be negative, so it is held at 0 for the
    // shortening.
    const QString title = QFontMetrics(captionFont)
                              .elidedText(QString::fromStdString(pane.m_strTitle), Qt::ElideRight,
                                          std::max(r.width(), 0));
    // Saving the painter keeps this font and pen from carrying over to what is drawn next, such as
    // the close button and the other pane.
    painter.save();
    painter.setFont(captionFont);
    painter.setPen(m_colors.text);
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    painter.restore();
}

}  // namespace velmarq::ui
