// A mail's PDF file: the texts read back from its file-backed item (header lines, attachment
// names, body) drawn into a new document and written through the store's output rules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "engine/files/pdf_export.h"
#include "store/mail_file/header_lines.h"
#include "store/model/mail_item.h"
#include "store/pst/output_sink.h"

namespace velmarq::engine {

// What a mail saved as PDF is drawn with, from the job's options.
struct MailPdfOptions {
    store::HeaderLabels labels;
    std::span<const std::uint8_t> logoJpeg;  // none: no company line and no logo
    PdfDocumentFactory makeDocument;         // null: the document drawn with cairo and pango
    store::OutputWrap wrapOutput;            // wraps the file (tests plant failures)
};

// "<From>: <sender name> *&", To alike, Cc only when there is a Cc text, Subject, the attachment
// line "<Attachment> : <names>  *&" (each by-value attachment's file name and a blank) only when
// there is such an attachment, and the body's text.
MailPdfTexts MailPdfTextsOf(store::IMailItem& item, const store::HeaderLabels& labels);

// A new file at path, never over an existing one, holding the texts as a PDF. Throws StoreError
// (OutputFile) when the document cannot be drawn or the file cannot be written; nothing is left
// behind then.
void WritePdfFile(const std::filesystem::path& path, const MailPdfTexts& texts,
                  const MailPdfOptions& options);

}  // namespace velmarq::engine
