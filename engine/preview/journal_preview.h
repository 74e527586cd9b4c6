// A journal entry as the window shows it: its preview text and journal row while the tree loads,
// or its record for the task/journal preview dialog.
#pragma once

#include <string>

#include "engine/core/engine_sink.h"
#include "engine/preview/preview_target.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

struct JournalPreview {
    std::string text;
    TasksJournalItems row;        // its attachment field is set when listed
    JournalPreviewRecord record;  // without attachments
};

// `dialog`: also the bodies and companies the dialog shows.
JournalPreview DescribeJournal(const pst::DecodedItem& item, const DialogPreview* dialog);

// List: ItemDone, the journal row and the count, only when the text is not empty. Dialog: only
// the preview record (kind 10), with the attachments written as files.
void BuildJournalPreview(const pst::DecodedItem& item, const PreviewTarget& target,
                         EngineSink& sink);

}  // namespace velmarq::engine
