// Where a preview goes: the list the tree load builds, or the item's preview dialog. The list
// creates no files; the dialog gets its attachments as files that stay until the job's owner
// deletes them.
#pragma once

#include <variant>

#include "engine/core/job_control.h"
#include "engine/core/listed_row.h"
#include "engine/preview/preview_attachments.h"
#include "pst/text/code_page.h"

namespace velmarq::engine {

struct ListPreview {
    PlacedItem placed;
    JobCounters* counters = nullptr;
};

struct DialogPreview {
    TempAttachmentFiles* files = nullptr;  // where the attachment files go, and their owner
    // ANSI files: reads the 8-bit texts that the decoder leaves as stored bytes. Null: UTF-16.
    const pst::CodePageConverter* ansiText = nullptr;
};

using PreviewTarget = std::variant<ListPreview, DialogPreview>;

}  // namespace velmarq::engine
