// Recording stand-ins for the main frame's windows: the splitter, the eight views and the
// navigation pane write what the frame asks of them into one shared log.
#pragma once

#include <QWidget>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "app/shell/frame_splitter.h"
#include "app/windows/window_registry.h"

namespace velmarq::testing {

using FrameLog = std::vector<std::string>;

// Lays nothing out: it stores what it was last told in public fields, which a test reads
// afterwards. Pane numbers index arrays of two without a check, so a caller must pass 0 or 1.
class FakeSplitter final : public QWidget, public app::IFrameSplitter {
  public:
    QWidget* Widget() override { return this; }
    bool Create(QWidget* parent, std::uint32_t style, int) override {
        setParent(parent);
        m_style = style;
        return true;
    }
    // The splitter becomes the view's Qt parent and so deletes it. The map lets SetPane turn a
    // widget back into its id.
    void AddView(QWidget* view, int id) override {
        view->setParent(this);
        m_views[id] = view;
    }
    // The pane is given by widget, so its id is looked up among the added views. A window that
    // never went through AddView leaves windowOf unchanged, while the flags are stored all the
    // same.
    int SetPane(int pane, std::uint32_t flags, const QString&, QWidget* window) override {
        flagsOf[static_cast<std::size_t>(pane)] = flags;
        for (const auto& [id, view] : m_views) {
            if (view == window)
                windowOf[static_cast<std::size_t>(pane)] = id;
        }
        return 1;
    }
    // Takes the id first and the pane second, the reverse of SetPane, and needs no lookup.
    void ReplacePaneWindow(int id, int pane) override {
        windowOf[static_cast<std::size_t>(pane)] = id;
    }
    void ShowPane(int pane) override { shown[static_cast<std::size_t>(pane)] = true; }
    void HidePane(int pane) override { shown[static_cast<std::size_t>(pane)] = false; }
    std::uint32_t GetSplitterStyle() const override { return m_style; }
    // Bits are removed before others are added, so a bit named in both ends up set. Style 5 with
    // remove 1 and add 2 gives 4, then 6.
    void ModifySplitterStyle(std::uint32_t remove, std::uint32_t add) override {
        m_style = (m_style & ~remove) | add;
    }
    // Keeps the whole history, so a test can tell a repeated move from a single one.
    void SetSplitterPos(int position) override { positions.push_back(position); }
    void SetBarWidth(int width) override { barWidth = width; }
    void RecalcLayout() override { ++layouts; }

    // -1 means that no window was put in the pane yet, as 0 is a valid view id.
    std::array<int, 2> windowOf{-1, -1};
    std::array<bool, 2> shown{false, false};
    std::array<std::uint32_t, 2> flagsOf{0, 0};
    std::vector<int> positions;
    int barWidth = 0;
    int layouts = 0;

  private:
    std::uint32_t m_style = 0;
    std::map<int, QWidget*> m_views;
};

class FakeView final : public QWidget, public app::IFrameView {
  public:
    // The log is held by reference and must outlive the view.
    FakeView(FrameLog& log, int id) : m_log(log), m_id(id) {}
    QWidget* Widget() override { return this; }
    void ClearItems() override { m_log.push_back("clear " + std::to_string(m_id)); }
    // Folder "Inbox" loaded into view 3 gives the line "load 3 Inbox".
    void LoadItems(const app::itemsintreeview& folder) override {
        m_log.push_back("load " + std::to_string(m_id) + " " + folder.name);
    }

  private:
    FrameLog& m_log;
    int m_id;
};

// Resets, tab changes and folder lists go to the shared log, where their order against the views'
// lines can be seen. The tab mode and the tree's visibility keep just their last value.
class FakeNavigationPane final : public QWidget, public app::INavigationPane {
  public:
    explicit FakeNavigationPane(FrameLog& log) : m_log(log) {}
    QWidget* Widget() override { return this; }
    void ResetNavigationPane() override { m_log.push_back("nav reset"); }
    void ActivateTab(int index) override { m_log.push_back("nav tab " + std::to_string(index)); }
    void SetTabMode(int mode) override { tabMode = mode; }
    void SetVisiblePageButtons(int) override {}
    void UpdatePageCaptions() override {}
    bool SetFolderTree(QWidget*) override { return false; }
    bool HasFolderTree() const override { return true; }
    // Stored as 1 or 0 so that a tree hidden on request differs from one the frame never
    // mentioned.
    void ShowFolderTree(bool show) override { treeShown = show ? 1 : 0; }
    void ListFolders(int view) override { m_log.push_back("nav list " + std::to_string(view)); }

    int tabMode = 0;
    int treeShown = -1;  // -1 never set

  private:
    FrameLog& m_log;
};

}  // namespace velmarq::testing
