// The update wizard: the welcome page, the check page and the download page. Cancel, Escape and
// the close box ask first while a download runs; only Finish after a verified download of this
// wizard hands a file over.
#pragma once

#include <QWizard>

#include "app/shell/update_hooks.h"
#include "update/update_pages.h"

namespace velmarq::update {

class CUpdatePropertySheet final : public QWizard {
    Q_OBJECT

  public:
    enum PageId { kStartPage, kCheckPage, kDownloadPage };

    CUpdatePropertySheet(const UpdatePageContext& context, QWidget* parent = nullptr);

    CUpdateStartPage* startPage() const { return m_start; }
    CUpdateProcessPage* checkPage() const { return m_check; }
    CUpdateFinalPage* downloadPage() const { return m_download; }

    // The verified download, once Finish ended the wizard after it.
    const QString& handOverPath() const { return m_handOver; }

    void accept() override;
    void reject() override;

  private:
    CUpdateStartPage* m_start = nullptr;
    CUpdateProcessPage* m_check = nullptr;
    CUpdateFinalPage* m_download = nullptr;
    QString m_handOver;
};

// The wizard as the frame runs it.
class CUpdateWizardRun final : public app::IUpdateWizard {
  public:
    CUpdateWizardRun(const UpdatePageContext& context, QWidget* parent)
        : m_sheet(context, parent) {}
    QDialog* dialog() override { return &m_sheet; }
    QString HandOverPath() const override { return m_sheet.handOverPath(); }

  private:
    CUpdatePropertySheet m_sheet;
};

}  // namespace velmarq::update
