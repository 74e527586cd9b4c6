// A text view for reading only: no caret, nothing selected by mouse or keys, no context menu, and
// the mouse pointer keeps its shape over it. A mouse press only gives it the focus; the wheel
// scrolls it.
#pragma once

#include <QTextEdit>

namespace velmarq::ui {

class CMyRichEditCtrl : public QTextEdit {
    Q_OBJECT

  public:
    explicit CMyRichEditCtrl(QWidget* parent = nullptr);

  protected:
    bool viewportEvent(QEvent* event) override;
};

}  // namespace velmarq::ui
