#include "ui/mail/mail_report_ctrl.h"

#include <QPainter>

#include <vector>

#include "app/common/res_text.h"
#include "ui/mail/filter_bar.h"
#include "ui/mail/mail_group_proxy.h"
#include "ui/mail/report_grid.h"

namespace velmarq::ui {

CMailReportCtrl::CMailReportCtrl(QWidget* parent) : QTreeView(parent) {
    m_filterBar = new CFilterBarHeader(
        std::vector<int>(std::begin(kMailFilterColumns), std::end(kMailFilterColumns)),
        app::ResText(226), this);
    SetUpReportGrid(*this, *m_filterBar);
}

void CMailReportCtrl::SetRowsModel(QAbstractItemModel* model) {
    setModel(model);
    // The list's dates have one English form; this is its widest.
    SetReportColumnWidths(*this, *m_filterBar, kMailColumnWidths, kMailSubjectColumn,
                          kMailDateColumn, QStringLiteral("Wed Sep 28 23:59:59 2000"));
    // The folder's own order until the user asks for another.
    m_filterBar->setSortIndicator(-1, Qt::AscendingOrder);
}

void CMailReportCtrl::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    if (!selected.isEmpty())
        emit rowSelected();
}

void CMailReportCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    if (!index.data(kMailGroupCaptionRole).toBool()) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // A caption spans the row, whatever the columns' widths and order. Drawn as plain text: it
    // may hold a mailbox's text.
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
    painter->save();
    painter->fillRect(row, palette().color(QPalette::AlternateBase));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(palette().color(QPalette::Text));
    const QRect textPlace = row.adjusted(6, 0, -6, 0);
    const QString text = index.sibling(index.row(), 0).data(Qt::DisplayRole).toString();
    painter->drawText(textPlace, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      QFontMetrics(bold).elidedText(text, Qt::ElideRight, textPlace.width()));
    painter->restore();
}

}  // namespace velmarq::ui
