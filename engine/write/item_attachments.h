// Attachments as the writers add them: by-value attachments straight from their decoded bytes
// (no temporary files), then the embedded items staged for the item.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/write/item_write.h"
#include "store/model/property_map.h"

namespace velmarq::engine {

// The PSETID_Common property that says the item shows attachments inline (content ids).
inline constexpr std::uint32_t kLidHasInlineContent = 0x8514;

// The attachment's bytes as stored (read from its content file when it has one); none when it
// has no content.
store::SharedBytes ContentOf(const pst::AttachmentRecord& attachment);
// The attachment's stored names and MIME type, as the store's text type for them holds them.
store::PropertyMap StoredAttachmentValues(const pst::AttachmentRecord& attachment,
                                          const WriterRules& rules);

// Every attachment by value, in order, each under its whole name with all its bytes. An
// attachment that cannot be added is left out and the next one goes on; a put that fails on an
// added attachment skips that put only. Embedded messages are not added here.
// `takenElsewhere`, when given, sees each attachment whose content was read, with its name,
// first: an attachment it takes (true) is not added again.
using AttachmentTaker =
    std::function<bool(const pst::AttachmentRecord& attachment, const std::string& name)>;
void WriteAttachments(ItemWrite& write, const AttachmentTaker& takenElsewhere = {});
// Attaches what is staged under the item, in order; each counts as an attachment. One that
// cannot be attached is left out.
void AttachStagedItems(ItemWrite& write);

}  // namespace velmarq::engine
