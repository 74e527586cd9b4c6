// The preview dialogs over a mailbox the frame scanned: the handle of a filed item, and a dialog
// shown where the frame forwards its kind until its load has ended.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>

#include <string>
#include <variant>

#include "app/main_frame.h"
#include "tests/app/main_frame_fixture.h"
#include "ui/item_preview_dlg.h"

namespace velmarq::testing {

// The first filed item of that kind whose subject is `subject`.
template <class Items>
engine::ItemHandle FiledItemHandle(const app::RecoveryState& state, const std::string& subject) {
    for (const auto& folder : state.folders())
        if (const auto* rows = std::get_if<Items>(&folder.pItems))
            for (const auto& row : *rows)
                if (row.fields.strSubject == subject)
                    return row.nItemRef;
    ADD_FAILURE() << "no item " << subject;
    return {};
}

// Shows the dialog where the frame forwards its kind, and waits for its load to end.
inline void ShowLoaded(app::CMainFrame& frame, ui::CItemPreviewDlg& dialog,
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
