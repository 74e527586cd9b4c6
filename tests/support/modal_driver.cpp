#include "tests/support/modal_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace velmarq::testing {
namespace {

constexpr int kPollMs = 5;
constexpr int kGiveUpMs = 5000;
constexpr int kCloseTries = 8;

}  // namespace

void WhenModalShows(std::function<void(QWidget*)> act, QWidget* under) {
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QWidget> skip(under);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, skip, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != skip.data() && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
            return;
        }
        if (clock->elapsed() > kGiveUpMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window showed";
            // A window that refuses to close must not hang the test either: a few tries only.
            for (int tries = 0; tries < kCloseTries; ++tries)
                if (QWidget* open = QApplication::activeModalWidget())
                    open->close();
        }
    });
    timer->start(kPollMs);
}

}  // namespace velmarq::testing
