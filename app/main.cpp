// Starts the program: the application object, then the main window.
#include <QApplication>
#include <QMainWindow>

#include <clocale>

#include "app/app_identity.h"
#include "ui/frame_windows.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Numbers are always written with '.', whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    velmarq::ui::RegisterFrameWindows();
    QMainWindow frame;
    frame.setWindowTitle(QString::fromUtf8(velmarq::app::kProgramTitle));
    frame.showMaximized();
    return QApplication::exec();
}
