#include "ui/mail/my_rich_edit_ctrl.h"

#include <QEvent>

namespace velmarq::ui {

CMyRichEditCtrl::CMyRichEditCtrl(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    // The text edit sets a pointer of its own on its viewport; the parent's is kept instead.
    viewport()->unsetCursor();
}

bool CMyRichEditCtrl::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            setFocus(Qt::MouseFocusReason);
            event->accept();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            event->accept();
            return true;
        case QEvent::CursorChange:
            // Whatever sets a pointer on the viewport, it is taken back at once.
            if (viewport()->testAttribute(Qt::WA_SetCursor))
                viewport()->unsetCursor();
            return QTextEdit::viewportEvent(event);
        default:
            return QTextEdit::viewportEvent(event);
    }
}

}  // namespace velmarq::ui
