// The preview of one recovered appointment: subject, location, start and end, body and
// attachments.
#pragma once

#include "engine/core/item_handle.h"
#include "ui/previews/item_preview_dlg.h"

namespace velmarq::ui {

// The dialog keeps the item's handle from construction until the base asks for the load through
// BeginLoad. The four labels are its children, made empty in the constructor and filled by
// ShowAppointment, so the accessors give valid labels before a record arrives.
class CCalendarPreviewDlg final : public CItemPreviewDlg {
    Q_OBJECT

  public:
    CCalendarPreviewDlg(app::IViewFrame& frame, app::IPreviewLoader& loader,
                        engine::ItemHandle item, QWidget* parent = nullptr);

    void ShowAppointment(const engine::AppointmentPreviewRecord& preview) override;

    QLabel* subjectText() const { return m_subject; }
    QLabel* locationText() const { return m_location; }
    QLabel* startText() const { return m_start; }
    QLabel* endText() const { return m_end; }

  protected:
    bool BeginLoad() override;

  private:
    // Held because the load starts after the first show, when the constructor has long returned.
    engine::ItemHandle m_nItemRef;
    QLabel* m_subject = nullptr;
    QLabel* m_location = nullptr;
    QLabel* m_start = nullptr;
    QLabel* m_end = nullptr;
};

}  // namespace velmarq::ui
