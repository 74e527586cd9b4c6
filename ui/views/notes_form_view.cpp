#include "ui/views/notes_form_view.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <variant>

#include "app/jobs/wait_cursor.h"
#include "ui/views/notes_grid_model.h"

namespace velmarq::ui {

void NoteCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // A note written right to left is laid out and wrapped as such, from its cell's right edge.
    if (option->text.isRightToLeft())
        option->direction = Qt::RightToLeft;
}

CNotesFormView::CNotesFormView(QWidget* parent) : QWidget(parent) {
    m_notes = new NotesGridModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("notesGrid"));
    m_grid->setModel(m_notes);
    m_grid->setItemDelegate(new NoteCellDelegate(m_grid));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // The sizes the notes ask for, never the style's larger minimum.
    m_grid->horizontalHeader()->setMinimumSectionSize(kNarrowestNoteColumn);
    m_grid->verticalHeader()->setMinimumSectionSize(kNoteHeaderRowHeight);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    // A note keeps its own line breaks, is wrapped to its cell's width and clipped at its foot,
    // never cut short with an ellipsis.
    m_grid->setWordWrap(true);
    m_grid->setTextElideMode(Qt::ElideNone);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void CNotesFormView::ClearNotesGrid() {
    m_notes->SetNotes(nullptr);
}

void CNotesFormView::LoadNotesGrid(const app::NoteTexts& notes) {
    app::WaitCursorHold wait;
    wait.Set(true);
    m_notes->SetNotes(&notes);
    LayOut();
}

void CNotesFormView::LoadItems(const app::itemsintreeview& folder) {
    ClearNotesGrid();
    if (const auto* notes = std::get_if<app::NoteTexts>(&folder.pItems))
        LoadNotesGrid(*notes);
}

void CNotesFormView::LayOut() {
    const int width = NotesColumnWidth(this->width());
    for (int column = 0; column < m_notes->columnCount(); ++column)
        m_grid->setColumnWidth(column, width);
    for (int row = 0; row < m_notes->rowCount(); ++row)
        m_grid->setRowHeight(
            row, NotesGridModel::IsHeaderRow(row) ? kNoteHeaderRowHeight : kNoteTextRowHeight);
}

void CNotesFormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

}  // namespace velmarq::ui
