// A task as the window shows it: its preview text and task row while the tree loads, or its
// record for the task/journal preview dialog.
#pragma once

#include <string>

#include "engine/core/engine_sink.h"
#include "engine/preview/preview_target.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// When a task shows its mileage and billing lines. The engines differ here on purpose: ANSI files
// show them for any task with contact fields, the Unicode "Advance Scan" engine never.
enum class TaskContactLines {
    WithTaskRecord,  // Unicode, normal scan: only a task with task fields
    Always,          // ANSI files
    Never,           // Unicode, "Advance Scan"
};

TaskContactLines TaskContactLinesFor(bool ansiFile, bool advanceScan);

struct TaskPreview {
    std::string text;
    TasksJournalItems row;     // its attachment field is set when listed
    TaskPreviewRecord record;  // bodies only when asked for
};

TaskPreview DescribeTask(const pst::DecodedItem& item, TaskContactLines contactLines,
                         bool forDialog);

// The percentage a stored percent-complete value (a double from 0 to 1) shows, 0 to 100; nothing
// when the value is not a number of 8 bytes.
std::optional<std::int32_t> PercentShown(const std::optional<pst::RawValue>& stored);

// List: ItemDone, the task row and the count, only when the text is not empty. Dialog: only the
// preview record (kind 12), with the attachments written as files.
void BuildTaskPreview(const pst::DecodedItem& item, const PreviewTarget& target,
                      TaskContactLines contactLines, EngineSink& sink);

}  // namespace velmarq::engine
