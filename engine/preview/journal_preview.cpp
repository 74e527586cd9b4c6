/*
 * Describes a journal entry once and delivers it in one of two ways. DescribeJournal fills the
 * row, the dialog record and the preview text together; BuildJournalPreview then sends the row
 * with the text for a list, or the record with its attachments for a dialog.
 */
#include "engine/preview/journal_preview.h"

#include "engine/core/preview_body.h"
#include "engine/core/preview_lines.h"
#include "engine/preview/journal_companies.h"

namespace velmarq::engine {
namespace {

using pst::JournalRecord;

constexpr std::string_view kTypeLine = " Type : %s\r\n";

void describeJournalRecord(const JournalRecord& j, PreviewLines& lines, JournalPreview& out) {
    // addTime both writes the line and returns the start time, which the row and the record then
    // share.
    out.row.ftTime = lines.addTime(kStartTimeLine, j.pftLogStart);
    lines.addTime(kEndTimeLine, j.pftLogEnd);
    out.record.startTime = out.row.ftTime;
    // A zero duration leaves the record's default in place.
    if (j.nLogDuration > 0)
        out.record.duration = j.nLogDuration;
    lines.addIfPresent(kTypeLine, j.pszLogType);
    out.record.type = j.pszLogType.value_or("");
}

}  // namespace

JournalPreview DescribeJournal(const pst::DecodedItem& item, const DialogPreview* dialog) {
    JournalPreview out;
    PreviewLines lines;
    if (item.pJournal)
        describeJournalRecord(*item.pJournal, lines, out);
    // Companies go into the dialog's record only; the preview text has no line for them.
    if (dialog)
        out.record.companies = JoinedCompanies(item, dialog->ansiText);
    // Runs after the journal's own lines, so type and times come before subject and body in the
    // text.
    const SubjectAndBodies shown = AddSubjectAndBody(item, lines, dialog != nullptr);
    out.row.strSubject = out.record.subject = shown.subject;
    out.record.body = shown.body;
    out.record.rtfText = shown.rtfText;
    out.text = lines.text();
    return out;
}

void BuildJournalPreview(const pst::DecodedItem& item, const PreviewTarget& target,
                         EngineSink& sink) {
    if (const auto* list = std::get_if<ListPreview>(&target)) {
        JournalPreview preview = DescribeJournal(item, nullptr);
        SendJournalTaskRow(item, list->placed, std::move(preview.text), std::move(preview.row),
                           list->counters->journals, sink);
        return;
    }
    const DialogPreview& dialog = std::get<DialogPreview>(target);
    JournalPreview preview = DescribeJournal(item, &dialog);
    // Attachments are written before the record is moved into the message, as the dialog receives
    // them inside it.
    preview.record.attachments = WritePreviewAttachments(item, dialog.files);
    sink.JournalTaskPreviewReady({pst::ITEM_KIND_JOURNAL, std::move(preview.record)});
}

}  // namespace velmarq::engine
