/*
 * Writes an item's attachments through the given files object and lists the display name and path
 * of each one written.
 */
#include "engine/preview_attachments.h"

namespace velmarq::engine {

PreviewAttachmentList WritePreviewAttachments(const pst::DecodedItem& item,
                                              TempAttachmentFiles* files) {
    PreviewAttachmentList list;
    if (!files)
        return list;
    for (const pst::AttachmentRecord& attachment : item.pAttachments) {
        std::optional<TempAttachmentFile> file = files->Write(attachment);
        // Skipping before either list grows keeps names and paths paired by index.
        if (!file)
            continue;
        list.attachmentNames.push_back(std::move(file->displayName));
        list.attachmentFiles.push_back(file->path.string());
    }
    return list;
}

}  // namespace velmarq::engine
