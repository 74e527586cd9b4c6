// The small window without a caption that the program shows while something runs: one line of
// text over a progress bar, on the dialogs' white ground, which Enter, Escape and Space never
// close.
#pragma once

#include <QString>

class QDialog;
class QLabel;
class QProgressBar;

namespace velmarq::app {

struct ProgressWindowParts {
    QLabel* text = nullptr;
    QProgressBar* bar = nullptr;
};

// Lays the text and a bar of 0 to `maximum` out in the dialog, sized in dialog units.
ProgressWindowParts BuildProgressWindow(QDialog* dialog, const QString& text, int maximum,
                                        int unitsAcross, int unitsDown);

}  // namespace velmarq::app
