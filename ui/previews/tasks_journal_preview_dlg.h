// The preview of one recovered task or journal entry. The fields are the task's; a journal entry
// relabels them (entry type, company, start time, duration) for this dialog only.
#pragma once

#include <array>

#include "engine/core/item_handle.h"
#include "ui/previews/item_preview_dlg.h"

namespace velmarq::ui {

class CTasksJournalPreviewDlg final : public CItemPreviewDlg {
    Q_OBJECT

  public:
    static constexpr int kFieldCount = 6;

    CTasksJournalPreviewDlg(app::IViewFrame& frame, app::IPreviewLoader& loader,
                            engine::ItemHandle item, QWidget* parent = nullptr);

    void ShowTaskJournal(const engine::JournalTaskPreviewRecord& preview) override;

    // Subject, due date or entry type, status or company, start, percent or duration, owner.
    QLabel* fieldLabel(int field) const { return m_labels[static_cast<std::size_t>(field)]; }
    QLabel* fieldText(int field) const { return m_values[static_cast<std::size_t>(field)]; }

  protected:
    bool BeginLoad() override;

  private:
    void ShowTask(const engine::TaskPreviewRecord& task);
    void ShowJournal(const engine::JournalPreviewRecord& journal);

    engine::ItemHandle m_nItemRef;
    std::array<QLabel*, kFieldCount> m_labels{};
    std::array<QLabel*, kFieldCount> m_values{};
};

}  // namespace velmarq::ui
