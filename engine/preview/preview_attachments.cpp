#include "engine/preview/preview_attachments.h"

#include "engine/core/appointment_exception.h"
#include "engine/files/embedded_message_file.h"

namespace velmarq::engine {

PreviewAttachmentList WritePreviewAttachments(const pst::DecodedItem& item,
                                              TempAttachmentFiles* files,
                                              const WriterRules& rules) {
    PreviewAttachmentList list;
    if (!files)
        return list;
    for (const pst::AttachmentRecord& attachment : item.pAttachments) {
        if (attachment.bEmbedded || attachment.pEmbeddedMessage) {
            // The stored bytes of an embedded message are only a reference: the message is
            // written as an MSG file of its own. One that cannot be written stays listed
            // without a file, so that opening it can say so.
            std::optional<std::filesystem::path> made;
            std::optional<std::string> name;
            if (const pst::DecodedItem* message = attachment.pEmbeddedMessage.get()) {
                // A changed occurrence is stored unnamed ("Untitled") and often without a
                // subject of its own: its row and its file take the occurrence's subject.
                if (IsAppointmentException(*message))
                    name = ExceptionSubject(*message, item);
                made = WriteEmbeddedMessageFile(*message, files->folder(), rules, name).file;
            }
            TempAttachmentFile listed = files->Adopt(attachment, made, name);
            list.attachmentNames.push_back(std::move(listed.displayName));
            list.attachmentFiles.push_back(listed.path.string());
            continue;
        }
        std::optional<TempAttachmentFile> file = files->Write(attachment);
        if (!file)
            continue;
        list.attachmentNames.push_back(std::move(file->displayName));
        list.attachmentFiles.push_back(file->path.string());
    }
    return list;
}

}  // namespace velmarq::engine
