// The two-pane splitter as the frame sees it: the operations the frame calls while it makes its
// client area and switches views. The window itself lives in the windows library, which registers
// a factory here before the frame is made.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace velmarq::app {

// Splitter styles the frame uses: stacked or side by side, position kept in proportion, 3D look.
inline constexpr std::uint32_t kSplitterStyleStacked = 0x32;
inline constexpr std::uint32_t kSplitterStyleSideBySide = 0x31;
// The low bits that choose orientation, resize rule and look, replaced as a whole by a view switch.
inline constexpr std::uint32_t kSplitterLayoutBits = 0x3F;

class IFrameSplitter {
  public:
    virtual ~IFrameSplitter() = default;

    // The splitter's widget; deleting it deletes this object.
    virtual QWidget* Widget() = 0;
    // Makes the splitter a hidden child of `parent` with the style and control id; false on
    // failure.
    virtual bool Create(QWidget* parent, std::uint32_t style, int id) = 0;
    // Takes `view` as a hidden child under the control id, for ReplacePaneWindow to find.
    virtual void AddView(QWidget* view, int id) = 0;
    // Gives pane `pane` its flags, caption title and window.
    virtual int SetPane(int pane, std::uint32_t flags, const QString& title, QWidget* window) = 0;
    // The child window with the control id becomes the pane's window.
    virtual void ReplacePaneWindow(int id, int pane) = 0;
    virtual void ShowPane(int pane) = 0;
    virtual void HidePane(int pane) = 0;
    virtual std::uint32_t GetSplitterStyle() const = 0;
    virtual void ModifySplitterStyle(std::uint32_t remove, std::uint32_t add) = 0;
    virtual void SetSplitterPos(int position) = 0;
    virtual void SetBarWidth(int width) = 0;
    virtual void RecalcLayout() = 0;
};

// Makes a splitter without a parent; null until a factory is registered.
using FrameSplitterFactory = std::function<IFrameSplitter*()>;

void SetFrameSplitterFactory(FrameSplitterFactory factory);
// A new splitter from the registered factory, or null when none is registered.
IFrameSplitter* MakeFrameSplitter();

}  // namespace velmarq::app
