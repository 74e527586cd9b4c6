// Pieces the save dialogs share: the white dialog with the program's caption and no auto-default
// buttons, a button of the usual size, and a message picture beside its text.
#pragma once

#include <QString>

#include "app/jobs/job_runner.h"

class QBoxLayout;
class QVBoxLayout;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace velmarq::app {

// The caption, the white look, and, with `keysFiltered`, Enter and Escape kept from the buttons and
// from closing it. closeBox: the title bar keeps its close button.
void PrepareSaveDialog(QDialog* dialog, bool closeBox, bool keysFiltered = true);

// The dialog's column layout with the usual margins and spacing.
QVBoxLayout* SaveDialogColumn(QDialog* dialog);

class IMessageService;

// Asks whether to stop the running job, tied to it so that its end closes the question as No; on
// OK asks the job to stop. True when the job was asked; false after Cancel or once it has ended.
bool AskToStopJob(IMessageService& messages, JobRunner& jobs, JobHandle job);
// "Wait while stopping process...".
QString StoppingNotice();

// A button of the usual size that Enter does not press unless made the default.
QPushButton* MakeSaveDialogButton(const QString& text, QWidget* parent);

// A plain-text label that wraps.
QLabel* MakeSaveDialogText(const QString& text, QWidget* parent, const QString& name);

// The picture of that message kind at the top left, then the text taking the rest of the row.
QBoxLayout* PictureBesideText(QWidget* parent, int messageKind, QLabel* text,
                              QLabel** pictureOut = nullptr);

}  // namespace velmarq::app
