// The attachments of an item shown in a preview dialog: each written to a file in the private
// temporary folder, listed by display name and path in the same order.
#pragma once

#include "engine/core/preview_records.h"
#include "engine/core/temp_attachment_files.h"
#include "engine/write/save_writing.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// Writes every attachment the files can take; one whose file could not be made is left out of
// both lists, except an embedded message, written as an MSG file by `rules`, which is listed
// with an empty path when its file could not be made. The files stay with `files`, which deletes
// them when it goes. Without `files` (no usable temporary folder) no attachment is listed.
PreviewAttachmentList WritePreviewAttachments(const pst::DecodedItem& item,
                                              TempAttachmentFiles* files,
                                              const WriterRules& rules = {});

}  // namespace velmarq::engine
