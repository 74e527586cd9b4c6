/*
 * Turns a hide switch and a mode into Qt's two scroll bar policies, worked out again from both
 * fields at construction and on each change.
 */
#include "ui/controls/list_ctrl_hidden_sb.h"

namespace velmarq::ui {

CListCtrlHiddenSB::CListCtrlHiddenSB(QWidget* parent, bool hideScrollBars, int hideMode)
    : QListWidget(parent), m_bHideScrollBars(hideScrollBars), m_nHideMode(hideMode) {
    ApplyScrollBarPolicy();
}

void CListCtrlHiddenSB::SetHideScrollBars(bool hide, int mode) {
    m_bHideScrollBars = hide;
    m_nHideMode = mode;
    ApplyScrollBarPolicy();
}

void CListCtrlHiddenSB::ApplyScrollBarPolicy() {
    const bool on = m_bHideScrollBars;
    // With hiding on, kHideVertical still leaves the horizontal bar as needed; kHideNothing or an
    // unknown mode hides neither.
    const bool horizontal = on && (m_nHideMode == kHideHorizontal || m_nHideMode == kHideBoth);
    const bool vertical = on && (m_nHideMode == kHideVertical || m_nHideMode == kHideBoth);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

}  // namespace velmarq::ui
