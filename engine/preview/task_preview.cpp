/*
 * Describes a decoded task as preview text, a list row and a dialog record, all filled in one pass
 * by DescribeTask. Task properties come first, then the contact lines if the engine's rule allows
 * them, then subject and body, with the text gathered in one PreviewLines. BuildTaskPreview picks
 * the destination: a list gets the text and the row, a dialog gets the record with its
 * attachments.
 */
#include "engine/preview/task_preview.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "engine/core/preview_body.h"
#include "engine/core/preview_lines.h"
#include "pst/core/endian.h"

namespace velmarq::engine {
namespace {

using pst::ContactRecord;
using pst::TaskRecord;

constexpr std::string_view kDueLine = " Due Date : %s\r\n";
constexpr std::string_view kStartLine = " Start Date : %s\r\n";
constexpr std::string_view kCompletedLine = " Date Complete : %s\r\n";
constexpr std::string_view kOwnerLine = " Owner: %s \r\n";

constexpr std::array<TextLine<ContactRecord>, 2> kContactLines = {{
    {" Mileage : %s\r\n", &ContactRecord::pszMileage},
    {" Billing Information : %s\r\n", &ContactRecord::pszBilling},
}};

// Task status runs from 0 (not started) to 4 (deferred); a larger value is kept as 4, and a
// negative one as it is, for the dialog to show as not started.
constexpr std::int32_t kLastTaskStatus = 4;

void describeTaskRecord(const TaskRecord& t, PreviewLines& lines, TaskPreview& out) {
    // addTime adds the line and also gives back the time, so the row and the record carry the same
    // due date.
    out.row.ftTime = lines.addTime(kDueLine, t.pftTaskDueDate);
    out.record.dueTime = out.row.ftTime;
    out.record.startTime = lines.addTime(kStartLine, t.pftTaskStartDate);
    // The completion date goes into the text only; neither the row nor the record takes it.
    lines.addTime(kCompletedLine, t.pftTaskDateCompleted);
    lines.addIfPresent(kOwnerLine, t.pszTaskOwner);
    out.record.owner = t.pszTaskOwner.value_or("");
    // Only the upper end is capped: 7 becomes 4, while 2 and -1 stay as they are.
    out.record.status = std::min(t.nTaskStatus, kLastTaskStatus);
    out.record.percent = PercentShown(t.pdPercentComplete);
}

bool showsContactLines(const pst::DecodedItem& item, TaskContactLines contactLines) {
    switch (contactLines) {
        case TaskContactLines::WithTaskRecord:
            return item.pTask != nullptr;
        case TaskContactLines::Always:
            return true;
        case TaskContactLines::Never:
            return false;
    }
    // Reached only by a value outside the enumerators, which shows no contact lines.
    return false;
}

}  // namespace

TaskContactLines TaskContactLinesFor(bool ansiFile, bool advanceScan) {
    // An ANSI file decides alone; advanceScan matters only for Unicode files.
    if (ansiFile)
        return TaskContactLines::Always;
    return advanceScan ? TaskContactLines::Never : TaskContactLines::WithTaskRecord;
}

std::optional<std::int32_t> PercentShown(const std::optional<pst::RawValue>& stored) {
    const std::optional<std::uint64_t> bits =
        stored ? pst::readLeAt<std::uint64_t>(stored->bytes(), 0) : std::nullopt;
    if (!bits)
        return std::nullopt;
    const double fraction = std::bit_cast<double>(*bits);
    // A NaN would pass through the clamp unchanged and leave lround without a defined value.
    // Infinities are refused too, not shown as 0 or 100.
    if (!std::isfinite(fraction))
        return std::nullopt;
    // Clamping before scaling keeps the result within 0 to 100: 0.256 shows 26, 1.7 shows 100 and
    // -0.5 shows 0.
    return static_cast<std::int32_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100.0));
}

TaskPreview DescribeTask(const pst::DecodedItem& item, TaskContactLines contactLines,
                         bool forDialog) {
    TaskPreview out;
    PreviewLines lines;
    if (item.pTask)
        describeTaskRecord(*item.pTask, lines, out);
    // Even the Always rule shows nothing for a task without contact properties.
    if (item.pContact && showsContactLines(item, contactLines))
        AddTextLines<ContactRecord>(lines, *item.pContact, kContactLines);
    const SubjectAndBodies shown = AddSubjectAndBody(item, lines, forDialog);
    out.row.strSubject = out.record.subject = shown.subject;
    out.record.body = shown.body;
    out.record.rtfText = shown.rtfText;
    out.text = lines.text();
    return out;
}

void BuildTaskPreview(const pst::DecodedItem& item, const PreviewTarget& target,
                      TaskContactLines contactLines, EngineSink& sink) {
    if (const auto* list = std::get_if<ListPreview>(&target)) {
        TaskPreview preview = DescribeTask(item, contactLines, false);
        // A list target must have its counters set, as the pointer is dereferenced here.
        SendJournalTaskRow(item, list->placed, std::move(preview.text), std::move(preview.row),
                           list->counters->tasks, sink);
        return;
    }
    TaskPreview preview = DescribeTask(item, contactLines, true);
    // DescribeTask leaves the attachments out, so they are added before the record is moved to the
    // sink.
    preview.record.attachments =
        WritePreviewAttachments(item, std::get<DialogPreview>(target).files);
    sink.JournalTaskPreviewReady({pst::ITEM_KIND_TASK, std::move(preview.record)});
}

}  // namespace velmarq::engine
