// One mail laid out as a PDF: its header lines and body down the pages, then on every page the
// company line and, when the job has one, the program's logo; written out once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/pdf_document_factory.h"
#include "platform/pdf/pdf_document.h"

namespace velmarq::engine {

inline constexpr std::string_view kPdfCompanyLine = "Corvane Information Systems Ltd.";
inline constexpr double kPdfCompanyLineX = 80, kPdfCompanyLineY = 765;
// The logo's box: its top left corner, width and height.
inline constexpr double kPdfLogoX = 10, kPdfLogoTop = 790, kPdfLogoWidth = 64, kPdfLogoHeight = 40;

// The texts of the mail, in the order they are drawn; an empty one is left out. The header lines
// end in the line delimiter.
struct MailPdfTexts {
    std::string from, to, cc, subject, attachments, body;
};

// Lays the texts out on the new document and saves it into output. No logo bytes: no company line
// and no logo; bytes that are not a readable JPEG: the company line without an image.
platform::PdfSaveResult ExportMailToPdf(platform::IPdfDocument& pdf, const MailPdfTexts& texts,
                                        std::span<const std::uint8_t> logoJpeg,
                                        platform::PdfOutput& output);

}  // namespace velmarq::engine
