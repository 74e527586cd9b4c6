#include "engine/files/pdf_export.h"

#include <exception>

#include "engine/files/pdf_text_flow.h"

namespace velmarq::engine {
namespace {

// The company line and the logo on every page, once the text has made them all; the logo is
// added to the document once and drawn on each page.
void stampPages(platform::IPdfDocument& pdf, std::span<const std::uint8_t> logoJpeg) {
    if (logoJpeg.empty())
        return;
    const int pages = pdf.PageCount();
    const int image = pdf.AddImage(logoJpeg);
    SetPdfTextStyle(pdf);
    for (int page = 1; page <= pages; ++page) {
        pdf.SelectPage(page);
        pdf.DrawText(kPdfCompanyLineX, kPdfCompanyLineY, kPdfCompanyLine);
        if (image == 0)
            continue;
        pdf.SelectImage(image);
        pdf.DrawImage(kPdfLogoX, kPdfLogoTop, kPdfLogoWidth, kPdfLogoHeight);
    }
}

}  // namespace

platform::PdfSaveResult ExportMailToPdf(platform::IPdfDocument& pdf, const MailPdfTexts& texts,
                                        std::span<const std::uint8_t> logoJpeg,
                                        platform::PdfOutput& output) {
    try {
        SetPdfTextStyle(pdf);
        PdfTextPosition position;
        for (const std::string* text :
             {&texts.from, &texts.to, &texts.cc, &texts.subject, &texts.attachments, &texts.body}) {
            if (!text->empty())
                position = DrawPdfTextFlow(pdf, *text, position);
        }
        stampPages(pdf, logoJpeg);
        return pdf.SaveToFile(output);
    } catch (const std::exception& e) {
        // Memory for a huge body, say: this mail's failure, not the job's.
        return {.saved = false, .reason = std::string("the PDF could not be drawn: ") + e.what()};
    }
}

}  // namespace velmarq::engine
