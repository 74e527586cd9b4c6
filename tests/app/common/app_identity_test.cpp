// The window tests run offscreen inside one application object.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include "app/common/app_identity.h"

namespace velmarq::app {
namespace {

TEST(AppIdentity, AWindowShowsOffscreenUnderTheProgramTitle) {
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(kProgramTitle));
    window.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Corvane Kestrel Outlook PST Repair");
}

}  // namespace
}  // namespace velmarq::app
