// The two-pane splitter: two panes side by side or stacked, a bar to drag between them, optional
// borders, captions with a close button and bar buttons that collapse a pane. Panes can be hidden,
// shown, given other windows, and splitters can be nested.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "app/shell/frame_splitter.h"
#include "ui/navigation/bi_splitter_layout.h"

class QPainter;

namespace velmarq::ui {

// The system colours the splitter paints with, reloaded when the palette or style changes.
struct SplitterColors {
    QColor face;
    QColor shadow;
    QColor highlight;
    QColor text;
    QColor frame;
    QColor line{0, 0, 0};
    QColor hotFill{182, 189, 210};
    QColor hotFrame{10, 36, 106};
};

class CBiSplitterWnd : public QWidget, public app::IFrameSplitter {
    Q_OBJECT

  public:
    explicit CBiSplitterWnd(QWidget* parent = nullptr);
    ~CBiSplitterWnd() override;

    // The frame's view of the splitter.
    QWidget* Widget() override { return this; }
    bool Create(QWidget* parent, std::uint32_t style, int id) override;
    void AddView(QWidget* view, int id) override;
    int SetPane(int pane, std::uint32_t flags, const QString& title, QWidget* window) override;
    void ReplacePaneWindow(int id, int pane) override;
    void ShowPane(int pane) override;
    void HidePane(int pane) override;
    std::uint32_t GetSplitterStyle() const override { return m_layout.m_dwStyle; }
    void ModifySplitterStyle(std::uint32_t remove, std::uint32_t add) override;
    void SetSplitterPos(int position) override;
    void SetBarWidth(int width) override;
    void RecalcLayout() override;

    // Makes a child window with `make` under the control id, shown; null when `make` gives none.
    QWidget* CreateView(const std::function<QWidget*()>& make, int id);
    // A splitter inside this one, made with the style and id; it goes with its parent.
    CBiSplitterWnd* CreateNestedSplitter(int id, std::uint32_t style);
    std::uint32_t GetPaneFlags(int pane) const { return m_layout.m_panes[pane].m_dwFlags; }
    void ModifyPaneFlags(int pane, std::uint32_t remove, std::uint32_t add);
    void HidePaneByWindow(QWidget* window);
    void ShowPaneByWindow(QWidget* window);
    void ToggleMaximizePane(int pane);
    void SetActivePane(int pane);
    int GetActivePane() const { return m_nActivePane; }
    bool IsPaneVisible(int pane) const;
    bool IsWindowVisible() const { return !isHidden(); }
    // The direct child with the control id, or null.
    QWidget* GetDlgItem(int id) const;
    // The control id a child was given, -1 for none.
    static int ControlId(const QWidget* window);

    const BiSplitterLayout& Layout() const { return m_layout; }
    QWidget* PaneWindow(int pane) const { return m_layout.m_panes[pane].m_pWnd; }
    int TrackState() const { return m_layout.m_nTrackState; }
    // Made by CreateNestedSplitter; it goes with its parent widget.
    bool AutoDelete() const { return m_bAutoDelete; }
    // The drag tracker, empty when none is drawn.
    QRect TrackerRect() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private slots:
    void OnWindowDestroyed(QObject* object);

  private:
    void WatchWindow(QWidget* window);
    // The parent splitter when one of its panes holds this splitter, else null.
    CBiSplitterWnd* ParentSplitterHolding() const;
    void UpdateMetrics();
    void LoadSysColors();
    void OnSettingChange();
    void PlaceWindows();
    void SetPaneWindow(int pane, QWidget* window);
    void ShowSplitter();
    void UpdateCursor(int hit);
    void CancelTracking();
    void DrawBar(QPainter& painter) const;
    void DrawPane(QPainter& painter, int pane) const;
    void DrawCaption(QPainter& painter, int pane) const;
    SplitterRect Client() const;

    bool m_bAutoDelete = false;
    int m_nActivePane = -1;
    BiSplitterLayout m_layout;
    SplitterColors m_colors;
    QFont m_smallCaptionFont;
    QFont m_captionFont;
    QWidget* m_tracker = nullptr;  // child, drawn over the panes while the bar is dragged
};

}  // namespace velmarq::ui
