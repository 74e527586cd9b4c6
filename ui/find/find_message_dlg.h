// ui/find/ holds the "Find Message" dialog, its hit list and model, its search thread.
//
// "Find Message": the user gives From, To and Subject terms and a day, the search walks the
// recovered mail on a worker while its hits appear, and each hit can be previewed (double-click)
// or saved (right-click menu).
#pragma once

#include <QDialog>

#include <memory>

#include "app/find/find_message_search.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace velmarq::app {
class CBusyIndicator;
class IViewFrame;
}  // namespace velmarq::app

namespace velmarq::ui {

class CListIcons;
class CMyEditCtrl;
class CSearchColorListCtrl;
class CSearchItemThread;
class SearchHitModel;

class CSearchOptionDlg final : public QDialog {
    Q_OBJECT

  public:
    // Searches the frame's recovered folders, or `rows` when given (which must outlive the
    // dialog).
    explicit CSearchOptionDlg(app::IViewFrame& frame, QWidget* parent = nullptr,
                              const app::ISearchRowSource* rows = nullptr);
    ~CSearchOptionDlg() override;

    void OnCriteriaChanged();
    void OnBnClickedDateCheck();
    void OnBnClickedFindNow();
    void OnBnClickedStop();
    void OnDblclkResultList(const QModelIndex& index);
    // The close box: at once when no search runs; while one runs it asks to stop it, and once a
    // stop is asked for the dialog closes when the search has ended.
    void reject() override;

    bool searching() const;
    CMyEditCtrl* toEdit() const { return m_editTo; }
    CMyEditCtrl* fromEdit() const { return m_editFrom; }
    CMyEditCtrl* subjectEdit() const { return m_editSubject; }
    QCheckBox* dateCheck() const { return m_dateCheck; }
    QDateEdit* datePicker() const { return m_datePicker; }
    QLabel* dateLabel() const { return m_dateLabel; }
    QPushButton* findNowButton() const { return m_btnFindNow; }
    QPushButton* stopButton() const { return m_btnStop; }
    QLabel* statusLine() const { return m_strStatus; }
    app::CBusyIndicator* busyIndicator() const { return m_busy; }
    CSearchColorListCtrl* resultList() const { return m_listResults; }
    SearchHitModel& hits() const { return *m_hits; }

  signals:
    // The search has ended and its result was shown (or the dialog closed instead).
    void searchFinished();

  private:
    struct Texts {
        QString to, from, subject;
        bool any() const { return !to.isEmpty() || !from.isEmpty() || !subject.isEmpty(); }
    };
    Texts TrimmedTexts() const;
    void ClearResults();
    void EnableCriteria(bool on);
    void OnHitsReady();
    void OnSearchFinished();
    // Asks whether to stop the search; true when the user said yes while it still ran.
    bool AskStop();

    app::IViewFrame& m_frame;
    std::shared_ptr<const app::ISearchRowSource> m_rows;
    std::unique_ptr<CListIcons> m_icons;
    SearchHitModel* m_hits = nullptr;
    CSearchItemThread* m_pSearchThread = nullptr;
    bool m_bCloseWhenEnded = false;
    bool m_bColumnsFitted = false;  // the columns took the first hits' widths

    CMyEditCtrl* m_editTo = nullptr;
    CMyEditCtrl* m_editFrom = nullptr;
    CMyEditCtrl* m_editSubject = nullptr;
    QCheckBox* m_dateCheck = nullptr;
    QLabel* m_dateLabel = nullptr;
    QDateEdit* m_datePicker = nullptr;
    QPushButton* m_btnFindNow = nullptr;
    QPushButton* m_btnStop = nullptr;
    app::CBusyIndicator* m_busy = nullptr;
    QLabel* m_strStatus = nullptr;
    CSearchColorListCtrl* m_listResults = nullptr;
};

}  // namespace velmarq::ui
