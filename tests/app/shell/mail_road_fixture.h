// The window road with the mail windows at hand: the reading pane and the mail list the frame made.
#pragma once

#include <gtest/gtest.h>

#include "tests/app/shell/window_road.h"
#include "ui/mail/mail_view.h"
#include "ui/mail/reading_pane_form_view.h"

namespace velmarq::testing {

class MailRoadFixture : public WindowRoadFixture {
  public:
    ui::CReadingPaneFormView& Pane() const {
        auto* pane =
            dynamic_cast<ui::CReadingPaneFormView*>(frame->frameWindow(app::kReadingPaneWindow));
        EXPECT_NE(pane, nullptr);
        return *pane;
    }
    ui::CMailView& MailView() const {
        auto* view = dynamic_cast<ui::CMailView*>(frame->frameWindow(app::kMailWindow));
        EXPECT_NE(view, nullptr);
        return *view;
    }
};

}  // namespace velmarq::testing
