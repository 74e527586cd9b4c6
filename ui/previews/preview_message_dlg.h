// The preview of one mail named by a search hit: From, To, Cc, Subject, attachments and the body
// as the reading pane shows it. A hit of another kind loads nothing and leaves the dialog empty.
#pragma once

#include "app/filing/item_summary_record.h"
#include "ui/previews/item_preview_dlg.h"

namespace velmarq::ui {

class CMyRichEditCtrl;

class CPreviewMessageDlg final : public CItemPreviewDlg {
    Q_OBJECT

  public:
    CPreviewMessageDlg(app::IViewFrame& frame, app::IPreviewLoader& loader,
                       const app::ItemSummaryRecord& hit, QWidget* parent = nullptr);

    void ShowMailItem(const engine::ItemContentRecord& content) override;

    QLabel* fromText() const { return m_from; }
    CMyRichEditCtrl* toText() const { return m_to; }
    QLabel* ccLabel() const { return m_ccLabel; }
    CMyRichEditCtrl* ccText() const { return m_cc; }
    QLabel* subjectText() const { return m_subject; }

  protected:
    bool BeginLoad() override;
    void showEvent(QShowEvent* event) override;

  private:
    app::ItemSummaryRecord m_pSearchHit;
    QLabel* m_from = nullptr;
    CMyRichEditCtrl* m_to = nullptr;
    QLabel* m_ccLabel = nullptr;
    CMyRichEditCtrl* m_cc = nullptr;
    QLabel* m_subject = nullptr;
};

}  // namespace velmarq::ui
