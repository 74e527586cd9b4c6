#include "engine/preview/sticky_note_row.h"

#include "engine/core/listed_row.h"

namespace velmarq::engine {

void BuildStickyNotePreview(const pst::DecodedItem& item, const PlacedItem& placed,
                            EngineSink& sink, JobCounters& counters) {
    if (!item.pMessage || !item.pMessage->pszBody || item.pMessage->pszBody->empty())
        return;
    // Each note carries its own title: one without a subject gets none, not the last note's.
    NoteRow note{SubjectOf(item).value_or("")};
    SendListedRow(item, placed, *item.pMessage->pszBody, std::move(note), counters.notes, sink);
}

}  // namespace velmarq::engine
