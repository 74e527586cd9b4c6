// A mail as an .html file, UTF-8 and declared so: the mail's own HTML with the block of header
// lines put in right after its <body> tag, or, for a mail without HTML, a small document of its
// text in a <pre> block. The mail's HTML is written as it is, scripts included.
#pragma once

#include <filesystem>
#include <string>

#include "store/mail_file/rtf_file_writer.h"
#include "store/model/mapi_message.h"

namespace velmarq::store {

// & < > " as entities.
std::string htmlEscaped(std::string_view text);

std::string htmlFileOf(const MapiMessage& message, const HeaderLabels& labels);

// Throws StoreError as writeNewFile does.
void writeHtmlFile(const MapiMessage& message, const std::filesystem::path& path,
                   const MailFileOptions& options = {});

}  // namespace velmarq::store
