/*
 * Sets up the three pages and overrides both ways out of the wizard, so that the download page's
 * state decides what leaving it means.
 */
#include "update/update_wizard.h"

#include "app/common/dialog_look.h"
#include "app/common/res_text.h"

namespace velmarq::update {

CUpdatePropertySheet::CUpdatePropertySheet(const UpdatePageContext& context, QWidget* parent)
    : QWizard(parent) {
    setWindowTitle(app::ResText(20167));
    setWizardStyle(QWizard::ClassicStyle);
    // Back is hidden on the download page, where Finish stands in Next's place, off until the
    // download has ended.
    setOptions(QWizard::NoBackButtonOnLastPage | QWizard::NoDefaultButton);
    m_start = new CUpdateStartPage(this);
    m_check = new CUpdateProcessPage(context, this);
    m_download = new CUpdateFinalPage(context, this);
    setPage(kStartPage, m_start);
    setPage(kCheckPage, m_check);
    setPage(kDownloadPage, m_download);
    setStartId(kStartPage);
    app::SetWhiteBackground(this);
    app::SetDialogSize(this, 316, 230);
}

void CUpdatePropertySheet::accept() {
    // Stored before the base call, which emits the finished signals, so a slot on them already
    // sees the path; otherwise it stays empty.
    if (currentId() == kDownloadPage && m_download->ended())
        m_handOver = m_download->verifiedPath();
    QWizard::accept();
}

void CUpdatePropertySheet::reject() {
    // A false answer keeps the wizard open; on other pages the question is skipped.
    if (currentId() == kDownloadPage && !m_download->OnQueryCancel())
        return;
    QWizard::reject();
}

}  // namespace velmarq::update
