/*
 * Draws the hit table with striped rows, sorts its hits on a header click and saves one from a
 * right-click menu. The base table sets the looks and leaves painting to a delegate that reads the
 * list's two colours; the derived one connects the header to the model's own sort. A right-click
 * selects the row under the pointer, and the command chosen then finds its hit again through that
 * selection. Sorting is held back by the frame's busy flag, the menu by the list's own searching
 * flag.
 */
#include "ui/find/find_message_hit_list.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStyledItemDelegate>

#include "app/common/res_text.h"
#include "app/filing/recovery_state.h"
#include "app/windows/view_frame.h"
#include "ui/find/find_message_hit_model.h"
#include "ui/mail/save_commands.h"

namespace velmarq::ui {

namespace {

// Paints each row's background by its parity and keeps the selection as visible when the list
// has lost the focus: in the cells themselves, since a dialog may hand its palette to every part.
class RowColourDelegate final : public QStyledItemDelegate {
  public:
    // The delegate is the list's child and is deleted along with it. It reads the colours through
    // the reference at each paint, so a changed colour needs only a repaint.
    explicit RowColourDelegate(CColoredListCtrl& list) : QStyledItemDelegate(&list), m_list(list) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call comes first because it fills the option from the model's roles; run later,
        // it could overwrite the settings below.
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = index.row() % 2 == 0 ? m_list.m_clrEven : m_list.m_clrOdd;
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            option->palette.setColor(group, QPalette::Text, Qt::black);
        option->palette.setColor(QPalette::Inactive, QPalette::Highlight,
                                 option->palette.color(QPalette::Active, QPalette::Highlight));
        option->palette.setColor(
            QPalette::Inactive, QPalette::HighlightedText,
            option->palette.color(QPalette::Active, QPalette::HighlightedText));
    }

  private:
    CColoredListCtrl& m_list;
};

}  // namespace

CColoredListCtrl::CColoredListCtrl(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new RowColourDelegate(*this));
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
}

CSearchColorListCtrl::CSearchColorListCtrl(app::IViewFrame& frame, SearchHitModel& hits,
                                           QWidget* parent)
    : CColoredListCtrl(parent),
      m_frame(frame),
      m_hits(hits),
      m_trackPopup([](QMenu& menu, const QPoint& at) { return menu.exec(at); }) {
    setModel(&hits);
    // Qt's own sorting stays off: with it on, a header click would call the model's sort(),
    // whereas here OnColumnClick does the work through Sort.
    setSortingEnabled(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CSearchColorListCtrl::OnColumnClick);
}

void CSearchColorListCtrl::OnColumnClick(int column) {
    if (m_frame.state().m_bWorkerBusy)
        return;
    // The flag is false at the start, so the first click sorts ascending and the second
    // descending, even on another column. A click refused above does not turn it.
    const bool ascending = !m_bLastSortAscending;
    if (column != SearchHitModel::kClipColumn) {
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(column,
                                             ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    m_hits.Sort(column, ascending);
    m_bLastSortAscending = ascending;
}

void CSearchColorListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    OnRclick(event->pos());
    event->accept();
}

void CSearchColorListCtrl::OnRclick(const QPoint& pos) {
    if (m_bSearching)
        return;
    const QModelIndex index = indexAt(pos);
    // A click below the last row gives no valid index, so no menu opens there.
    if (!index.isValid() || !m_hits.Hit(index.row()))
        return;
    // OnSaveAs works on the selection, so the clicked row has to be selected before a command can
    // run.
    selectRow(index.row());
    QMenu menu;
    for (const SaveCommand& command : kSaveCommands)
        menu.addAction(app::ResText(command.id))->setData(command.id);
    // The position is in viewport coordinates, hence the mapping through the viewport. A null
    // action means the menu was closed without a choice.
    if (QAction* chosen = m_trackPopup(menu, viewport()->mapToGlobal(pos)))
        OnSaveAs(chosen->data().toInt());
}

// Gives -1 when nothing is selected, which Hit answers with null. Single selection makes the first
// row the only one.
int CSearchColorListCtrl::SelectedRow() const {
    const QModelIndexList rows =
        selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CSearchColorListCtrl::OnSaveAs(int commandId) {
    const int row = SelectedRow();
    const app::ItemSummaryRecord* hit = m_hits.Hit(row);
    if (!hit)
        return;
    for (const SaveCommand& command : kSaveCommands) {
        if (command.id != commandId)
            continue;
        // A copy: the save may run the event loop, and nothing may change the hit under it.
        const app::ItemSummaryRecord saved = *hit;
        // The frame's state counts rows from one here: model row 0 is stored as 1.
        m_frame.state().m_nSelectedRow = row + 1;
        m_frame.SaveSelectedItemAs(&saved, command.format);
        return;
    }
}

}  // namespace velmarq::ui
