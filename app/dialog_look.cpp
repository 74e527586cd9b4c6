#include "app/dialog_look.h"

#include <QLayout>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace velmarq::app {
namespace {

// A dialog unit is a quarter of the dialog font's average character width across and an eighth
// of its height down; for the 8-point dialog font at 96 dpi that is 6/4 and 13/8 pixels.
constexpr double kPixelsAcross = 6.0 / 4.0;
constexpr double kPixelsDown = 13.0 / 8.0;
constexpr double kBaseDpi = 96.0;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kMargin = 7;

}  // namespace

void SetWhiteBackground(QWidget* dialog) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
}

QSize DialogUnitsToPixels(int unitsAcross, int unitsDown, const QWidget* widget) {
    const double dpiX = widget ? widget->logicalDpiX() : kBaseDpi;
    const double dpiY = widget ? widget->logicalDpiY() : kBaseDpi;
    return {static_cast<int>(std::lround(unitsAcross * kPixelsAcross * dpiX / kBaseDpi)),
            static_cast<int>(std::lround(unitsDown * kPixelsDown * dpiY / kBaseDpi))};
}

void SetDialogSize(QWidget* dialog, int unitsAcross, int unitsDown) {
    const QSize size = DialogUnitsToPixels(unitsAcross, unitsDown, dialog);
    dialog->setFixedWidth(size.width());
    const QLayout* layout = dialog->layout();
    const int needed = layout ? layout->totalHeightForWidth(size.width()) : 0;
    dialog->setFixedHeight(std::max(size.height(), needed));
}

QSize DialogButtonSize(const QWidget* widget) {
    return DialogUnitsToPixels(kButtonWidth, kButtonHeight, widget);
}

int DialogMargin(const QWidget* widget) {
    return DialogUnitsToPixels(kMargin, 0, widget).width();
}

}  // namespace velmarq::app
