// A criterion field of "Find Message": one line of at most 255 characters. Every change, typed,
// pasted, cut or deleted, reaches the dialog through textChanged.
#pragma once

#include <QLineEdit>

namespace velmarq::ui {

class CMyEditCtrl final : public QLineEdit {
  public:
    static constexpr int kMaxLength = 255;
    explicit CMyEditCtrl(QWidget* parent = nullptr) : QLineEdit(parent) {
        setMaxLength(kMaxLength);
    }
};

}  // namespace velmarq::ui
