// Starts the program: the application object, then the main window.
#include <QApplication>
#include <QMainWindow>

#include <clocale>

#include "app/app_identity.h"
#include "app/gui_call.h"
#include "ui/frame_windows.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Numbers are always written with '.', whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    // Serves the workers' calls to this thread for as long as the event loop runs.
    velmarq::app::GuiCallHost guiCalls;
    velmarq::ui::RegisterFrameWindows();
    QMainWindow frame;
    frame.setWindowTitle(QString::fromUtf8(velmarq::app::kProgramTitle));
    frame.showMaximized();
    return QApplication::exec();
}
