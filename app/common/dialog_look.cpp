#include "app/common/dialog_look.h"

#include <QColor>
#include <QEvent>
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
// The dialogs' buttons and the selection in their lists.
constexpr const char* kButtonFace = "#f0f0f0";
constexpr const char* kSelection = "#3d6fb5";

}  // namespace

namespace {

// With the looks' style sheet in force Qt hands no palette down to a dialog's parts: each part
// takes the dialog's when the dialog is first polished, before it shows.
class CPartsTakeThePalette final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish && dialog) {
            for (QWidget* part : dialog->findChildren<QWidget*>())
                // Parts of windows of their own inside it keep their palettes; the widget may
                // be a pane of a window rather than a window.
                if (dialog->isAncestorOf(part))
                    part->setPalette(dialog->palette());
        }
        return false;
    }
};

}  // namespace

void SetWhiteBackground(QWidget* dialog) {
    // A palette of its own, whole: the dark looks' light text must not land on the white.
    QPalette palette(QColor(kButtonFace), Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(kSelection));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    dialog->installEventFilter(new CPartsTakeThePalette(dialog));
}

QSize DialogUnitsToPixels(int unitsAcross, int unitsDown, const QWidget* widget) {
    const double dpiX = widget ? widget->logicalDpiX() : kBaseDpi;
    const double dpiY = widget ? widget->logicalDpiY() : kBaseDpi;
    return {static_cast<int>(std::lround(unitsAcross * kPixelsAcross * dpiX / kBaseDpi)),
            static_cast<int>(std::lround(unitsDown * kPixelsDown * dpiY / kBaseDpi))};
}

namespace {

QSize FirstDialogSize(QWidget* dialog, int unitsAcross, int unitsDown) {
    const QSize size = DialogUnitsToPixels(unitsAcross, unitsDown, dialog);
    const QLayout* layout = dialog->layout();
    const int needed = layout ? layout->totalHeightForWidth(size.width()) : 0;
    return {size.width(), std::max(size.height(), needed)};
}

}  // namespace

void SetDialogSize(QWidget* dialog, int unitsAcross, int unitsDown) {
    dialog->setFixedSize(FirstDialogSize(dialog, unitsAcross, unitsDown));
}

void SetResizableDialogSize(QWidget* dialog, int unitsAcross, int unitsDown) {
    const QSize size = FirstDialogSize(dialog, unitsAcross, unitsDown);
    dialog->setMinimumSize(size);
    dialog->resize(size);
}

QSize DialogButtonSize(const QWidget* widget) {
    return DialogUnitsToPixels(kButtonWidth, kButtonHeight, widget);
}

int DialogMargin(const QWidget* widget) {
    return DialogUnitsToPixels(kMargin, 0, widget).width();
}

}  // namespace velmarq::app
