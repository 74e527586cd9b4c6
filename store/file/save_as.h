// Saving a message as a file of one of the save-as formats: one dispatch over the message model,
// whatever session or store the message belongs to.
#pragma once

#include <filesystem>

#include "store/mail_file/mail_file_options.h"
#include "store/model/mail_item.h"
#include "store/msg/msg_writer.h"

namespace velmarq::store {

// Writes a new file at path (never over an existing one; nothing left behind on failure) and
// gives what the format could not hold (only MSG has limits). Throws StoreError.
SaveAsLeftOut saveMessageAs(const MapiMessage& message, const std::filesystem::path& path,
                            SaveAsFormat format, const MailFileOptions& options = {});

}  // namespace velmarq::store
