// A preview dialog shown as the frame's opener shows it, in a test that looks at it afterwards:
// the guarded pointer set, the dialog on screen, and the event loop run until its load ended.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>

#include <string>
#include <variant>

#include "app/shell/main_frame.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "ui/previews/item_preview_dlg.h"

namespace velmarq::testing {

// The first filed item of that kind whose subject is `subject`.
template <class Items>
engine::ItemHandle FindFiled(const app::RecoveryState& state, const std::string& subject) {
    for (const auto& folder : state.folders())
        if (const auto* rows = std::get_if<Items>(&folder.pItems))
            for (const auto& row : *rows)
                if (row.fields.strSubject == subject)
                    return row.nItemRef;
    ADD_FAILURE() << "no item " << subject;
    return {};
}

inline void ShowPreviewLoaded(app::CMainFrame& frame, ui::CItemPreviewDlg& dialog,
                              QPointer<QWidget>& target) {
    using State = ui::CItemPreviewDlg::PreviewState;
    target = &dialog;
    dialog.setGeometry(60, 60, 640, 420);
    dialog.show();
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return dialog.previewState() == State::Shown || dialog.previewState() == State::NotLoaded;
    }));
    EXPECT_EQ(frame.jobs().RunningCount(), 0u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace velmarq::testing
