// The sticky notes of a notes folder as a grid of five columns: for every started band of five
// notes a header row of numbered cells ("Note No:1" ...) above a row of the notes' texts. The
// model holds copies of the texts; every cell is read-only.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <vector>

#include "app/filing/recovered_folders.h"

namespace velmarq::ui {

inline constexpr int kNotesPerBand = 5;
inline constexpr int kNoteHeaderRowHeight = 20;
inline constexpr int kNoteTextRowHeight = 150;
inline constexpr int kNarrowestNoteColumn = 20;
// The notes' light yellow.
inline constexpr QRgb kNoteYellow = qRgb(255, 255, 204);

// Rows of the grid: two per started band of five notes, none without notes.
int NotesGridRows(int notes);
// A column's width in a view that wide: a fifth of it less 20 pixels, never below 20.
int NotesColumnWidth(int viewWidth);

class NotesGridModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // The folder's notes in its order, in one reset; none for null.
    void SetNotes(const app::NoteTexts* notes);
    int noteCount() const { return static_cast<int>(m_notes.size()); }
    static bool IsHeaderRow(int row) { return row % 2 == 0; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    QString CellText(int row, int column) const;

    std::vector<QString> m_notes;
};

}  // namespace velmarq::ui
