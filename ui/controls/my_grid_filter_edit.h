// A field of a list's filter bar: a one-line edit that opens no menu on a right click.
#pragma once

#include <QLineEdit>

namespace velmarq::ui {

class CMyGridFilterEdit final : public QLineEdit {
    Q_OBJECT
  public:
    explicit CMyGridFilterEdit(QWidget* parent = nullptr);

  protected:
    // Taken here, so that neither the edit's own menu nor the list's opens.
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace velmarq::ui
