// Starts the program: the application object, then its start-up, which shows the main window.
#include <clocale>

#include "app/jobs/gui_call.h"
#include "app/shell/main_frame.h"
#include "app/shell/velmarq_app.h"
#include "platform/pdf/pdf_document.h"
#include "ui/frame_windows.h"
#include "update/update_registration.h"

int main(int argc, char** argv) {
    // What the PDF libraries keep for the process goes last, after the windows and the jobs.
    const velmarq::platform::PdfLibraryCachesAtExit pdfCaches;
    velmarq::app::CVelmarqApp application(argc, argv);
    // Numbers are always written with '.', whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    // Serves the workers' calls to this thread for as long as the event loop runs.
    velmarq::app::GuiCallHost guiCalls;
    velmarq::ui::RegisterFrameWindows();
    velmarq::update::RegisterUpdater();
    application.SetMainFrameFactory(
        [](velmarq::app::CVelmarqApp& app) -> std::unique_ptr<velmarq::app::IMainFrameStartup> {
            auto frame = std::make_unique<velmarq::app::CMainFrame>(app);
            if (!frame->Create())
                return nullptr;
            return frame;
        });
    if (!application.InitInstance())
        return 1;
    return velmarq::app::CVelmarqApp::exec();
}
