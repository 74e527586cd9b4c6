// A window test whose workers can call the GUI thread: a host serving their calls lives for the
// test, and Qt's cross-thread warnings fail it.
#pragma once

#include <memory>

#include "app/gui_call.h"
#include "tests/support/qt_thread_warnings.h"

namespace velmarq::testing {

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
