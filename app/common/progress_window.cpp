/*
 * Fills an empty dialog with a label over a progress bar and hands both back. The dialog is their
 * parent and deletes them.
 */
#include "app/common/progress_window.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/common/dialog_key_filter.h"
#include "app/common/dialog_look.h"

namespace velmarq::app {

ProgressWindowParts BuildProgressWindow(QDialog* dialog, const QString& text, int maximum,
                                        int unitsAcross, int unitsDown) {
    ProgressWindowParts parts;
    parts.text = new QLabel(text, dialog);
    parts.bar = new QProgressBar(dialog);
    // Qt shows a range of 0 to 0 as a busy indicator, so a bar that steps needs a maximum of at
    // least 1.
    parts.bar->setRange(0, maximum);
    parts.bar->setValue(0);
    parts.bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(dialog);
    const int margin = DialogMargin(dialog);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(parts.text);
    layout->addWidget(parts.bar);
    SetWhiteBackground(dialog);
    // Comes after the layout is filled, since SetDialogSize asks it for the height it needs.
    SetDialogSize(dialog, unitsAcross, unitsDown);
    DialogKeyFilter::Install(dialog, FilteredKeys::EnterEscapeSpace);
    return parts;
}

}  // namespace velmarq::app
