#include "ui/mail/scan_list_form_view.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>

#include "ui/mail/scan_list_model.h"

namespace velmarq::ui {

CScanListFormView::CScanListFormView(QWidget* parent) : QTreeView(parent) {
    m_model = new CScanListModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSortRole(kScanListSortRole);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_repaintHold.setSingleShot(true);
    connect(&m_repaintHold, &QTimer::timeout, this, [this] { SetPartsDrawn(true); });
    OnInitialUpdate();
}

CScanListFormView::~CScanListFormView() = default;

void CScanListFormView::OnInitialUpdate() {
    setModel(m_model);
    // A flat list of equal rows: no tree decoration, and the rows are laid out once per burst of
    // added items rather than once per item.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);

    QHeaderView* header = this->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setMinimumSectionSize(20);
    for (int column = 0; column < kScanListColumnCount; ++column)
        header->resizeSection(column, ScanListColumnAt(column).width);
    // Rows stay in the order they came until the user clicks a header; the header itself turns
    // its sort indicator on a click.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &CScanListFormView::OnSortRequested);
}

void CScanListFormView::OnSortRequested(int column, Qt::SortOrder order) {
    if (column < 0 || m_bSortChanging)
        return;
    m_bSortChanging = true;
    if (model() != m_sorted) {
        // The sorting model keeps its own map of every row and redoes it for each added row, so
        // it is put between the rows and the view only once the user asks for a sort (the header
        // keeps its moved columns and widths across the change).
        m_sorted->setSourceModel(m_model);
        setModel(m_sorted);
    }
    m_sorted->sort(column, order);
    m_bSortChanging = false;
}

void CScanListFormView::AddScanListRow(const engine::ItemRowRecord& record) {
    HoldRepaints();
    m_model->AddRow(MakeScanListRow(record));
}

void CScanListFormView::HoldRepaints() {
    if (m_repaintHold.isActive() || !m_sinceDrawn.isValid())
        return;
    const qint64 since = m_sinceDrawn.elapsed();
    if (since >= kRepaintIntervalMs)
        return;
    // The rows still land in the model at once; only the drawing waits, and the end of the hold
    // draws everything that changed meanwhile.
    SetPartsDrawn(false);
    m_repaintHold.start(kRepaintIntervalMs - static_cast<int>(since));
}

void CScanListFormView::SetPartsDrawn(bool drawn) {
    // The rows, the header and the scroll bars, not the view itself: a window whose drawing is
    // turned off when it is due to be drawn is never drawn again, and the list may be a window
    // of its own.
    for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        part->setUpdatesEnabled(drawn);
}

void CScanListFormView::paintEvent(QPaintEvent* event) {
    m_sinceDrawn.start();
    QTreeView::paintEvent(event);
}

void CScanListFormView::ClearScanList() {
    m_model->Clear();
}

}  // namespace velmarq::ui
