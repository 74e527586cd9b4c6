// A list whose scroll bars can be kept out of sight: while hiding is on, the bars the mode names
// never show, whatever the list holds.
#pragma once

#include <QListWidget>

namespace velmarq::ui {

class CListCtrlHiddenSB : public QListWidget {
    Q_OBJECT

  public:
    // The bars a mode hides.
    static constexpr int kHideHorizontal = 0;
    static constexpr int kHideVertical = 1;
    static constexpr int kHideNothing = 2;
    static constexpr int kHideBoth = 3;

    explicit CListCtrlHiddenSB(QWidget* parent = nullptr, bool hideScrollBars = false,
                               int hideMode = kHideBoth);

    // Turns hiding on or off and says which bars it hides; the others show when needed.
    void SetHideScrollBars(bool hide, int mode);
    bool hidesScrollBars() const { return m_bHideScrollBars; }
    int hideMode() const { return m_nHideMode; }

  private:
    void ApplyScrollBarPolicy();

    bool m_bHideScrollBars;
    int m_nHideMode;
};

}  // namespace velmarq::ui
