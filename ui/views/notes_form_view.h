// The notes view, the frame's window 6: the sticky notes of the notes folder the user picked, in
// bands of five under numbered headers, for reading.
#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

#include "app/filing/recovered_folders.h"
#include "app/windows/window_registry.h"

class QTableView;

namespace velmarq::ui {

class NotesGridModel;

// A note's cell: laid out in the direction of the note's own text.
class NoteCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class CNotesFormView final : public QWidget, public app::IFrameView {
    Q_OBJECT
  public:
    explicit CNotesFormView(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void ClearItems() override { ClearNotesGrid(); }
    void LoadItems(const app::itemsintreeview& folder) override;

    void ClearNotesGrid();
    void LoadNotesGrid(const app::NoteTexts& notes);

    QTableView& grid() const { return *m_grid; }
    NotesGridModel& notes() const { return *m_notes; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Rows and columns sized for the notes shown and the view's width.
    void LayOut();

    QTableView* m_grid = nullptr;
    NotesGridModel* m_notes = nullptr;
};

}  // namespace velmarq::ui
