/*
 * Maps a flat vector of notes onto a grid in which each band takes two rows, the numbers above and
 * the texts below. Only the notes are stored; counts, texts and colours are worked out from a
 * cell's position when the view asks.
 */
#include "ui/views/notes_grid_model.h"

#include <algorithm>

#include "app/common/res_text.h"

namespace velmarq::ui {
namespace {

constexpr int kNoteNumberText = 20122;

}  // namespace

int NotesGridRows(int notes) {
    if (notes <= 0)
        return 0;
    // Rounds up to whole bands: with five notes to a band, 6 notes give (6 + 4) / 5 = 2 bands, so
    // 4 rows.
    return 2 * ((notes + kNotesPerBand - 1) / kNotesPerBand);
}

int NotesColumnWidth(int viewWidth) {
    // A view 800 wide with five columns gives 800 / 5 - 20 = 140 for each, unless the narrowest
    // width is larger.
    return std::max(kNarrowestNoteColumn, viewWidth / kNotesPerBand - 20);
}

void NotesGridModel::SetNotes(const app::NoteTexts* notes) {
    beginResetModel();
    m_notes.clear();
    if (notes) {
        m_notes.reserve(notes->size());
        for (const std::string& note : *notes)
            m_notes.push_back(QString::fromUtf8(note.data(), static_cast<qsizetype>(note.size())));
    }
    endResetModel();
}

int NotesGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NotesGridRows(noteCount());
}

int NotesGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || m_notes.empty() ? 0 : kNotesPerBand;
}

QString NotesGridModel::CellText(int row, int column) const {
    // The integer division gives both rows of a band the same place: at five to a band, rows 2 and
    // 3 in column 2 both give 1 * 5 + 2 = 7, numbered 8 in the header.
    const int place = row / 2 * kNotesPerBand + column;
    // Every header cell has its number, also above a cell without a note.
    if (IsHeaderRow(row))
        return app::ResText(kNoteNumberText) + QString::number(place + 1);
    // The last band may be partly filled, so a place past the last note gives an empty text
    // instead of reading beyond the vector.
    return place < noteCount() ? m_notes[static_cast<std::size_t>(place)] : QString();
}

QVariant NotesGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const bool header = IsHeaderRow(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return CellText(index.row(), index.column());
        case Qt::BackgroundRole:
            return QColor(header ? QColor(Qt::black) : QColor(kNoteYellow));
        case Qt::ForegroundRole:
            return QColor(header ? QColor(kNoteYellow) : QColor(Qt::black));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(header ? Qt::Alignment(Qt::AlignCenter)
                                              : Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
        default:
            return {};
    }
}

Qt::ItemFlags NotesGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace velmarq::ui
