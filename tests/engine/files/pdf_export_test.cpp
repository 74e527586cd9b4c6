// A mail's PDF on the recording document: the texts in their order from the top of the first page,
// then on every page the company line once and the logo, and one save at the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/files/pdf_export.h"
#include "tests/engine/files/fake_pdf_document.h"

namespace velmarq::engine::test {
namespace {

const std::vector<std::uint8_t> kGoodLogo = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
const std::vector<std::uint8_t> kBrokenLogo = {'G', 'I', 'F', '8', '9', 'a'};

class BytesOutput : public platform::PdfOutput {
  public:
    void write(std::span<const std::uint8_t> more) override {
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    std::vector<std::uint8_t> bytes;
};

MailPdfTexts headers() {
    return {.from = "From: Ann *&",
            .to = "To: Bo *&",
            .cc = "Cc: Cy *&",
            .subject = "Subject: S *&",
            .attachments = "Attachment : a.txt   *&",
            .body = {}};
}

// Body lines that fill the pages: the first page holds 39 below the five header lines, every
// further page 44.
std::string bodyOfLines(int lines) {
    std::string body;
    for (int i = 0; i < lines; ++i)
        body += "body line\r\n";
    return body;
}

int bodyLinesForPages(int pages) {
    return pages == 0 ? 0 : 39 + 44 * (pages - 1);
}

int count(const std::vector<std::string>& calls, std::string_view prefix) {
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
}

TEST(PdfExport, TheTextsInTheirOrderFromTheTop) {
    FakePdfDocument pdf;
    BytesOutput output;
    MailPdfTexts texts = headers();
    texts.cc.clear();
    texts.body = "Hello\r\nthere";
    const platform::PdfSaveResult saved = ExportMailToPdf(pdf, texts, {}, output);
    EXPECT_TRUE(saved.saved) << saved.reason;
    const std::vector<FakePdfDocument::Text> expected = {
        {1, 30, 730, "From: Ann ", 9, 13},  {1, 30, 715, "To: Bo ", 9, 13},
        {1, 30, 700, "Subject: S ", 9, 13}, {1, 30, 685, "Attachment : a.txt   ", 9, 13},
        {1, 30, 670, "Hello", 9, 13},       {1, 30, 655, "there", 9, 13}};
    EXPECT_EQ(pdf.texts, expected);
    EXPECT_EQ(
        std::vector<std::string>(pdf.calls.begin(), pdf.calls.begin() + 3),
        (std::vector<std::string>{"AddStandardFont 9", "SetTextSize 13", "SetTextColor 0 0 0"}));
    EXPECT_EQ(pdf.calls.back(), "SaveToFile");
    EXPECT_EQ(count(pdf.calls, "SaveToFile"), 1);
    EXPECT_FALSE(output.bytes.empty());
}

// Pages 1 to the count each get the company line once and, from a readable JPEG, the logo;
// the logo is added once. No logo bytes: neither. A logo that is no JPEG: the line alone.
TEST(PdfExport, EveryPageIsStamped) {
    struct Logo {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool line, image;
    };
    const Logo logos[] = {{"good", kGoodLogo, true, true},
                          {"none", {}, false, false},
                          {"broken", kBrokenLogo, true, false}};
    for (const Logo& logo : logos) {
        for (const int pages : {0, 1, 50}) {
            SCOPED_TRACE(std::string(logo.name) + ", body pages " + std::to_string(pages));
            FakePdfDocument pdf;
            BytesOutput output;
            MailPdfTexts texts = headers();
            texts.body = bodyOfLines(bodyLinesForPages(pages));
            ASSERT_TRUE(ExportMailToPdf(pdf, texts, logo.bytes, output).saved);
            const int expectedPages = std::max(pages, 1);
            EXPECT_EQ(pdf.PageCount(), expectedPages);
            EXPECT_EQ(count(pdf.calls, "AddImage"), logo.bytes.empty() ? 0 : 1);
            for (int page = 1; page <= expectedPages; ++page) {
                const std::vector<std::string> onPage = pdf.textsOn(page);
                EXPECT_EQ(
                    std::count(onPage.begin(), onPage.end(), "Corvane Information Systems Ltd."),
                    logo.line ? 1 : 0)
                    << page;
                const auto images = std::count_if(
                    pdf.images.begin(), pdf.images.end(), [&](const FakePdfDocument::Image& i) {
                        return i.page == page && i.id == 1 && i.x == 10 && i.top == 790 &&
                               i.width == 64 && i.height == 40;
                    });
                EXPECT_EQ(images, logo.image ? 1 : 0) << page;
            }
            EXPECT_EQ(static_cast<int>(pdf.images.size()), logo.image ? expectedPages : 0);
            for (const FakePdfDocument::Text& t : pdf.texts) {
                EXPECT_GE(t.y, 77);
                if (t.text == "Corvane Information Systems Ltd.") {
                    EXPECT_EQ(t.x, 80);
                    EXPECT_EQ(t.y, 765);
                    EXPECT_EQ(t.font, 9);
                    EXPECT_EQ(t.size, 13);
                }
            }
            // Stamping comes after all text, and the save after stamping.
            const auto firstSelect =
                std::find_if(pdf.calls.begin(), pdf.calls.end(),
                             [](const std::string& c) { return c.starts_with("SelectPage"); });
            EXPECT_EQ(std::find_if(firstSelect, pdf.calls.end(),
                                   [](const std::string& c) { return c == "NewPage"; }),
                      pdf.calls.end());
            EXPECT_EQ(pdf.calls.back(), "SaveToFile");
        }
    }
}

// One body line more than 50 pages hold starts page 51.
TEST(PdfExport, OneLineMoreStartsAPage) {
    FakePdfDocument pdf;
    BytesOutput output;
    MailPdfTexts texts = headers();
    texts.body = bodyOfLines(bodyLinesForPages(50) + 1);
    ASSERT_TRUE(ExportMailToPdf(pdf, texts, {}, output).saved);
    EXPECT_EQ(pdf.PageCount(), 51);
}

TEST(PdfExport, AFailedSaveIsReported) {
    FakePdfDocument pdf;
    pdf.failSaveWhenDrawn = "Subject";
    BytesOutput output;
    const platform::PdfSaveResult saved = ExportMailToPdf(pdf, headers(), kGoodLogo, output);
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.reason, "the fake refused to save");
}

}  // namespace
}  // namespace velmarq::engine::test
