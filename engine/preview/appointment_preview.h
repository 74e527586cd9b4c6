// An appointment as the window shows it: its preview text and calendar row while the tree loads,
// or its record for the calendar preview dialog.
#pragma once

#include <string>

#include "engine/core/engine_sink.h"
#include "engine/preview/preview_target.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// What one appointment shows, attachments aside. Built afresh for every item, so nothing of the
// previous appointment (its start above all) carries over.
struct AppointmentPreview {
    std::string text;
    RecoveredCalendarItem row;
    AppointmentPreviewRecord record;  // bodies only when asked for
};

AppointmentPreview DescribeAppointment(const pst::DecodedItem& item, bool withBodies);

// List: ItemDone, the calendar row (sent for every appointment, even with an empty text), the
// count. Dialog: only the preview record, with the attachments written as files.
void BuildAppointmentPreview(const pst::DecodedItem& item, const PreviewTarget& target,
                             EngineSink& sink);

}  // namespace velmarq::engine
