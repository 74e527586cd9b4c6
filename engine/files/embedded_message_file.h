// An embedded message opened from a preview: written as an MSG file of its own by the mail file
// writer, so that the desktop's mail program can show it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/write/save_writing.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

struct EmbeddedMessageFile {
    std::optional<std::filesystem::path> file;  // none: nothing was left in the folder
    std::string reason;                         // why there is no file
};

// Writes `message` as "<subject>.msg" (the first free name; `subject` in place of the message's
// own when given) into `folder`, its own embedded messages and attachments included. The file is
// the user's alone (mode 0600), as every file written for opening is. Never throws; a failure
// leaves no file.
EmbeddedMessageFile WriteEmbeddedMessageFile(const pst::DecodedItem& message,
                                             const std::filesystem::path& folder,
                                             const WriterRules& rules,
                                             std::optional<std::string> subject = std::nullopt);

}  // namespace velmarq::engine
