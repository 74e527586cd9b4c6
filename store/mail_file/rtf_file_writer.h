// A mail as an .rtf file: the block of header lines, then the body. A mail with an RTF body keeps
// its RTF as stored, with the block put in as paragraphs of its own at the start of the document's
// body; other mail gets a small RTF document of its plain text.
#pragma once

#include <filesystem>
#include <string>

#include "store/mail_file/header_lines.h"
#include "store/mail_file/mail_file_options.h"
#include "store/mail_file/new_file.h"
#include "store/model/mapi_message.h"

namespace velmarq::store {

// The text as RTF: `\`, `{` and `}` escaped, tabs as \tab, line ends as \par, characters outside
// ASCII as \uN? (UTF-16 units, surrogate pairs as two), other control characters dropped.
void appendRtfText(std::string& out, std::string_view utf8);

std::string rtfFileOf(const MapiMessage& message, const HeaderLabels& labels);

// Throws StoreError as writeNewFile does.
void writeRtfFile(const MapiMessage& message, const std::filesystem::path& path,
                  const MailFileOptions& options = {});

}  // namespace velmarq::store
