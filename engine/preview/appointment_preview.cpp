/*
 * Turns a decoded appointment into preview text, a calendar row and a dialog record. One
 * description step fills all three, and the target then decides which are sent. The text lines are
 * collected in the order they are added, so the order of the calls is the order on screen.
 */
#include "engine/preview/appointment_preview.h"

#include <array>

#include "engine/core/item_time.h"
#include "engine/core/listed_row.h"
#include "engine/core/preview_body.h"
#include "engine/core/preview_lines.h"

namespace velmarq::engine {
namespace {

using pst::AppointmentRecord;

constexpr std::string_view kLocationLine = " Location : %s\r\n";

// The online-meeting lines by conferencing type: 0 a NetMeeting with its directory server, 1 a
// NetShow with its URL. Other types add no line.
constexpr std::array<TextLine<AppointmentRecord>, 2> kNetMeetingLines = {{
    {" NetMeeting : %s\r\n", &AppointmentRecord::pszOrganizerAlias},
    {" Server Name : %s\r\n", &AppointmentRecord::pszDirectory},
}};
constexpr std::array<TextLine<AppointmentRecord>, 2> kNetShowLines = {{
    {" NetMeeting : %s\r\n", &AppointmentRecord::pszOrganizerAlias},
    {" url : %s\r\n", &AppointmentRecord::pszNetShowUrl},
}};

void describeAppointmentRecord(const AppointmentRecord& a, PreviewLines& lines,
                               AppointmentPreview& out) {
    // addTime both adds the line and returns the time, so the text and the row show the same
    // value.
    out.row.dtStart = lines.addTime(kStartTimeLine, a.pftStart);
    out.row.dtEnd = lines.addTime(kEndTimeLine, a.pftEnd);
    lines.addIfPresent(kLocationLine, a.pszLocation);
    if (a.pszLocation)
        out.row.strLocation = *a.pszLocation;
    // A type that was not stored reads as 0 (NetMeeting), as it always has here.
    const std::int32_t conferencing = a.nConferencingType.value_or(0);
    if (conferencing == 0)
        AddTextLines<AppointmentRecord>(lines, a, kNetMeetingLines);
    else if (conferencing == 1)
        AddTextLines<AppointmentRecord>(lines, a, kNetShowLines);
    // A recurring flag is not enough: the start and the clip start must also be usable times.
    out.row.bRecurring =
        a.nRecurring != 0 && out.row.dtStart && ItemTimeFromStored(a.pftClipStart).has_value();
}

}  // namespace

AppointmentPreview DescribeAppointment(const pst::DecodedItem& item, bool withBodies) {
    AppointmentPreview out;
    PreviewLines lines;
    const pst::MessagePropertyRecord* message = item.pMessage.get();
    if (std::optional<std::string> subject = SubjectOf(item)) {
        out.row.strSubject = std::move(*subject);
        lines.add(kSubjectLine, out.row.strSubject);
    }
    // Without an appointment record the times and the location stay empty, but the subject is
    // still shown.
    if (item.pAppointment)
        describeAppointmentRecord(*item.pAppointment, lines, out);
    out.text = lines.text();
    // Copied only now, after the row has been filled.
    out.record.subject = out.row.strSubject;
    out.record.location = out.row.strLocation;
    out.record.start = out.row.dtStart;
    out.record.end = out.row.dtEnd;
    // Absent bodies become empty strings, so the record does not tell a missing body from an empty
    // one.
    if (withBodies && message) {
        out.record.body = PlainBodyOf(*message).value_or("");
        out.record.rtfText = RtfTextOf(*message).value_or("");
    }
    return out;
}

void BuildAppointmentPreview(const pst::DecodedItem& item, const PreviewTarget& target,
                             EngineSink& sink) {
    if (const auto* list = std::get_if<ListPreview>(&target)) {
        // Bodies go only into the record, which a list does not send, so they are not extracted
        // here.
        AppointmentPreview preview = DescribeAppointment(item, false);
        SendListedRow(item, list->placed, std::move(preview.text), std::move(preview.row),
                      list->counters->appointments, sink);
        return;
    }
    AppointmentPreview preview = DescribeAppointment(item, true);
    // Reached only when the target is not a list; std::get throws if it is not a DialogPreview
    // either.
    preview.record.attachments =
        WritePreviewAttachments(item, std::get<DialogPreview>(target).files);
    sink.AppointmentPreviewReady(preview.record);
}

}  // namespace velmarq::engine
