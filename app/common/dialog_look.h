// The look that the program's dialogs share: a white background and sizes given in dialog units.
#pragma once

#include <QSize>

class QWidget;

namespace velmarq::app {

// Paints the widget's background, and that of the labels on it, white, in every look; what is
// written on it is dark, its buttons light.
void SetWhiteBackground(QWidget* dialog);

// The size in pixels of a size in dialog units: about 1.5 pixels a unit across and 1.6 down at
// 96 dots per inch, scaled with the screen's logical resolution.
QSize DialogUnitsToPixels(int unitsAcross, int unitsDown, const QWidget* widget);

// Gives the dialog, whose layout is set, the width of unitsAcross and at least the height of
// unitsDown: a longer text makes it taller, never clipped.
void SetDialogSize(QWidget* dialog, int unitsAcross, int unitsDown);
// The same size as the first and smallest of a dialog that the user may make larger.
void SetResizableDialogSize(QWidget* dialog, int unitsAcross, int unitsDown);

// The usual button of the dialogs (50 x 14 units) and the margin around and between their parts
// (7 units across), in pixels.
QSize DialogButtonSize(const QWidget* widget);
int DialogMargin(const QWidget* widget);

}  // namespace velmarq::app
