#include "tests/support/window_shot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace velmarq::testing {

void ShootWindowInto(const QString& folder, QWidget& window, const QString& name,
                     std::optional<QRect> area) {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QPixmap shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect shown = area.value_or(window.frameGeometry());
        shot = QGuiApplication::primaryScreen()->grabWindow(0, shown.x(), shown.y(), shown.width(),
                                                            shown.height());
    } else {
        shot = window.grab();
    }
    EXPECT_FALSE(shot.isNull());
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name)) << name.toStdString();
}

}  // namespace velmarq::testing
