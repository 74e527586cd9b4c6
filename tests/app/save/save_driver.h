// A driver of the save's modal dialogs for tests through the real frame: each dialog is acted on
// by its class as it shows, and what the results said is kept.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <vector>

#include "app/save/change_destination_dlg.h"
#include "app/save/save_message_dlgs.h"
#include "app/save/save_msg_eml_dlg.h"
#include "app/save/save_pst_file_dlg.h"
#include "engine/core/save_job.h"

namespace velmarq::testing {

// `count` results of one-mail saves, each saying where its file went.
inline void ExpectSavedInTheirFolders(const std::vector<QString>& results, std::size_t count) {
    ASSERT_EQ(results.size(), count);
    for (const QString& result : results)
        EXPECT_TRUE(result.startsWith(
            QStringLiteral("Message saved successfully.\nSaved in the folder: /")))
            << result.toStdString();
}

// Acts on each save dialog as it shows, by its class, and keeps what the results said.
class SaveDriver {
  public:
    SaveDriver() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    int format = engine::SAVE_ALL_PST;
    bool closeDestination = false;
    // Press "Browse" (the frame's folder chooser answers) before "OK".
    bool browse = false;
    bool abortOversize = false;
    std::function<void(app::CSavePstFileDlg&)> onProgress;
    std::function<void(app::CSaveMsgEmlDlg&)> onWaiting;
    bool clickLink = false;
    // Called with a finished one-mail dialog just before its link is clicked.
    std::function<void()> beforeLink = [] {};
    // Called with each dialog before it is acted on, and with a finished one-mail dialog.
    std::function<void(QWidget*, const char*)> shoot = [](QWidget*, const char*) {};

    std::vector<QString> pstResults;
    std::vector<QString> mailResults;
    std::vector<bool> linkShown;
    int progressDialogs = 0;
    int oversizeQuestions = 0;

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* destination = qobject_cast<app::CChangeDestinationPathDlg*>(modal)) {
            if (closeDestination) {
                destination->close();
                return;
            }
            if (QRadioButton* radio = destination->formatButton(format))
                radio->click();
            if (browse)
                destination->browseButton()->click();
            shoot(modal, "save_destination");
            destination->okButton()->click();
        } else if (auto* oversize = qobject_cast<app::COversizePSTMsgDlg*>(modal)) {
            ++oversizeQuestions;
            (abortOversize ? oversize->abortButton() : oversize->continueButton())->click();
        } else if (auto* progress = qobject_cast<app::CSavePstFileDlg*>(modal)) {
            if (modal == m_progress)
                return;
            m_progress = modal;
            ++progressDialogs;
            if (onProgress)
                onProgress(*progress);
        } else if (auto* result = qobject_cast<app::CPstSaveMsgDlg*>(modal)) {
            shoot(modal, "save_pst_result");
            pstResults.push_back(result->messageLabel()->text());
            result->okButton()->click();
        } else if (auto* mail = qobject_cast<app::CSaveMsgEmlDlg*>(modal)) {
            if (!mail->finished()) {
                if (onWaiting && modal != m_waiting) {
                    m_waiting = modal;
                    onWaiting(*mail);
                }
                return;
            }
            shoot(modal,
                  mail->link()->isVisible() ? "save_message_finished" : "save_message_failed");
            mailResults.push_back(mail->resultText()->text());
            linkShown.push_back(mail->link()->isVisible());
            if (clickLink && mail->link()->isVisible()) {
                beforeLink();
                mail->OnClickedOpenFolder();
            } else
                mail->close();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_progress;
    QPointer<QWidget> m_waiting;
};

}  // namespace velmarq::testing
