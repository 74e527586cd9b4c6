/*
 * Accepts the menu event without calling QLineEdit's handler, which would open the edit's own
 * menu.
 */
#include "ui/controls/my_grid_filter_edit.h"

#include <QContextMenuEvent>

namespace velmarq::ui {

CMyGridFilterEdit::CMyGridFilterEdit(QWidget* parent) : QLineEdit(parent) {}

void CMyGridFilterEdit::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

}  // namespace velmarq::ui
