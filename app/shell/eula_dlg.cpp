/*
 * Shows the licence text in a list without a header, closed by one button. EulaLines() cuts the
 * raw bytes into lines, and the constructor turns each line into a row, black on grey, that cannot
 * be selected.
 */
#include "app/shell/eula_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/common/dialog_look.h"
#include "app/common/res_text.h"

namespace velmarq::app {

QStringList EulaLines(const QByteArray& text) {
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        // The start of the next line is fixed before `end` steps back over a CR; taken afterwards,
        // it would land on the same LF and add an empty line. "a\r\n\nb" gives "a", "" and "b".
        // The test end > start keeps an empty line from looking at the byte before it.
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        else if (end > start && text[end - 1] == '\r')
            --end;
        lines.append(QString::fromLatin1(text.mid(start, end - start)));
        start = next;
    }
    return lines;
}

CMyEULADlg::CMyEULADlg(QWidget* parent, const QByteArray& text) : QDialog(parent) {
    setWindowTitle(ResText(20155));
    SetWhiteBackground(this);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("eulaList"));
    m_list->setHeaderLabels({QStringLiteral("ID")});
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setColumnWidth(0, 505);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    const QBrush ink(Qt::black);
    const QBrush grey(QColor(170, 170, 170));
    for (const QString& line : EulaLines(text)) {
        // Created with the list as its parent, the item is appended to it and owned by it.
        auto* item = new QTreeWidgetItem(m_list, {line});
        item->setForeground(0, ink);
        item->setBackground(0, grey);
    }
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(ResText(20166), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    SetDialogSize(this, 364, 227);
}

}  // namespace velmarq::app
