// The records of the single-item previews: what the calendar preview dialog and the task/journal
// preview dialog show of one item. Values, like every engine record: the dialog copies what it
// keeps. Times are the stored FILETIMEs (see FileTime), present only when the item holds a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/engine_records.h"

namespace velmarq::engine {

// The attachments written for the dialog: the display name of each and the path of its file in
// the private temporary folder, aligned by index. The files stay until their owner deletes them.
struct PreviewAttachmentList {
    std::vector<std::string> attachmentNames;  // UTF-8
    std::vector<std::string> attachmentFiles;
};

// WM_APP_APPOINTMENT_PREVIEW_READY
struct AppointmentPreviewRecord {
    std::string subject;
    std::string location;
    std::string body;     // the plain body, only when the item has no compressed RTF
    std::string rtfText;  // the decompressed RTF, only when longer than 20 bytes
    std::optional<FileTime> start;
    std::optional<FileTime> end;
    PreviewAttachmentList attachments;
};

struct JournalPreviewRecord {
    std::string subject;
    std::string type;
    std::string companies;  // joined by ","
    std::string body;
    std::string rtfText;
    std::optional<FileTime> startTime;
    std::int32_t duration = 0;  // minutes; 0 unless the entry holds a positive duration
    PreviewAttachmentList attachments;
};

struct TaskPreviewRecord {
    std::string subject;
    std::string owner;
    std::string body;
    std::string rtfText;
    std::optional<FileTime> dueTime;
    std::optional<FileTime> startTime;
    std::int32_t status = 0;              // 0 to 4; values outside are shown as 4
    std::optional<std::int32_t> percent;  // 0 to 100, when the task holds a percentage
    PreviewAttachmentList attachments;
};

// WM_APP_JOURNAL_TASK_PREVIEW_READY: kind 10 with a journal record, 12 with a task record.
struct JournalTaskPreviewRecord {
    std::uint32_t kind = 0;
    std::variant<JournalPreviewRecord, TaskPreviewRecord> preview;
};

}  // namespace velmarq::engine
