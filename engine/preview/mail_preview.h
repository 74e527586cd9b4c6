// What the window shows of a mail: in list mode the row of its folder's mail list, reported with
// the mail row message; in single mode the reading-pane record, with its attachments written to
// files in the private temporary folder and kept there for the pane to open.
#pragma once

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/core/placed_item.h"
#include "engine/core/temp_attachment_files.h"
#include "pst/item/decoded_item.h"
#include "pst/text/code_page.h"

namespace velmarq::engine {

// Differences between the engine variants that the mail builders follow.
struct MailPreviewRules {
    // The "Advance Scan" takes the subject from the subject property only, never from the
    // conversation topic.
    bool subjectFallsBackToTopic = true;
};

// Mail, and a meeting message (a request, response or cancellation): the message its receiver
// got, shown with its sender and sent time.
bool ShownAsMail(const pst::DecodedItem& item);

// The row of a mail. Attachments (embedded messages too) are counted, no file is made.
ItemRowRecord MakeMailRow(const pst::DecodedItem& item, const PlacedItem& placed,
                          const MailPreviewRules& rules);

// List mode: reports the row, then the item, counts the mail and reports the counters. An item of
// Outlook's own ("IPM.Microsoft." classes: free/busy data and the like) is listed, not counted.
void BuildMailPreview(const pst::DecodedItem& item, const PlacedItem& placed,
                      const MailPreviewRules& rules, EngineSink& sink, JobCounters& counters);

// The reading-pane record of a mail. Each attachment written through `files` gives a name and a
// path at the same index; one that could not be written gives neither.
ItemContentRecord MakeMailContent(const pst::DecodedItem& item, const MailPreviewRules& rules,
                                  const pst::CodePageConverter& converter,
                                  TempAttachmentFiles* files);

// Single mode: sends the record with the mail preview message; the files stay with `files`.
void BuildMailPreview(const pst::DecodedItem& item, const MailPreviewRules& rules,
                      const pst::CodePageConverter& converter, TempAttachmentFiles* files,
                      EngineSink& sink);

}  // namespace velmarq::engine
