// A window test whose workers can call the GUI thread: a host serving their calls lives for the
// test, and Qt's cross-thread warnings fail it.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>

#include "app/jobs/gui_call.h"
#include "tests/support/qt_thread_warnings.h"

namespace velmarq::testing {

// Keeps the GUI thread's event loop running until `done` or a time-out that only guards
// against a hang.
inline bool ServeUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class GuiCallFixture : public QtThreadWarningsFail {
  protected:
    void SetUp() override {
        QtThreadWarningsFail::SetUp();
        host = std::make_unique<app::GuiCallHost>();
    }
    void TearDown() override {
        host.reset();
        QtThreadWarningsFail::TearDown();
    }

    std::unique_ptr<app::GuiCallHost> host;
};

}  // namespace velmarq::testing
