// The notes view, the frame's window 6: the sticky notes of the notes folder the user picked, in
// bands of five under numbered headers, for reading.
#pragma once

#include <QWidget>

#include "app/filing/recovered_folders.h"
#include "app/windows/window_registry.h"

class QTableView;

namespace velmarq::ui {

class NotesGridModel;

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
