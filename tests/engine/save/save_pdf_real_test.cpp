// Mail saved as PDF by the save job with the real cairo document, read back with poppler's tools:
// every mail of the sample files through both scans, a mail in many scripts, long bodies and a
// long To line across pages, and the logo on every page. Two pages are also drawn as PNG files in
// the build folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <numeric>
#include <regex>
#include <sstream>

#include "engine/files/pdf_export.h"
#include "engine/files/pdf_text_flow.h"
#include "res/images.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/files_run.h"
#include "tests/engine/save/sample_scans.h"
#include "tests/engine/save/saved_mails.h"
#include "tests/platform/pdf/poppler.h"
#include "tests/support/fixtures.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using velmarq::test::runPopplerOnEach;
using velmarq::test::ToolRun;

// ---- the documents ----

// The real document, counting the pages it makes: each saved document's count goes to pages, in
// the order of the saves.
class CountingPdfDocument : public platform::IPdfDocument {
  public:
    explicit CountingPdfDocument(std::shared_ptr<std::vector<int>> pages)
        : real_(platform::makePdfDocument()), pages_(std::move(pages)) {}

    void AddStandardFont(int font) override { real_->AddStandardFont(font); }
    void SetTextSize(double points) override { real_->SetTextSize(points); }
    void SetTextColor(double r, double g, double b) override { real_->SetTextColor(r, g, b); }
    void DrawText(double x, double y, std::string_view text) override {
        real_->DrawText(x, y, text);
    }
    std::vector<std::string> LinesAtWidth(std::string_view text, double width) override {
        return real_->LinesAtWidth(text, width);
    }
    void NewPage() override {
        ++newPages_;
        real_->NewPage();
    }
    int PageCount() const override { return real_->PageCount(); }
    void SelectPage(int page) override { real_->SelectPage(page); }
    int AddImage(std::span<const std::uint8_t> jpeg) override { return real_->AddImage(jpeg); }
    void SelectImage(int id) override { real_->SelectImage(id); }
    void DrawImage(double x, double top, double width, double height) override {
        real_->DrawImage(x, top, width, height);
    }
    platform::PdfSaveResult SaveToFile(platform::PdfOutput& output) override {
        platform::PdfSaveResult result = real_->SaveToFile(output);
        if (result.saved)
            pages_->push_back(newPages_ + 1);
        return result;
    }

  private:
    std::unique_ptr<platform::IPdfDocument> real_;
    std::shared_ptr<std::vector<int>> pages_;
    int newPages_ = 0;
};

PdfDocumentFactory countingFactory(std::shared_ptr<std::vector<int>> pages) {
    return [pages] { return std::make_unique<CountingPdfDocument>(pages); };
}

std::vector<std::uint8_t> programLogo() {
    const std::span<const std::uint8_t> logo = res::LogoJpeg();
    return {logo.begin(), logo.end()};
}

// ---- reading the tools' output ----

// The page count pdfinfo prints; -1 without one.
int pagesOf(const ToolRun& info) {
    std::smatch match;
    static const std::regex kPages("(^|\n)Pages: +([0-9]+)");
    return std::regex_search(info.out, match, kPages) ? std::stoi(match[2]) : -1;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<std::string> blankSeparated(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// The fonts pdffonts lists that are not embedded (its "emb" column, fifth from the end, since a
// font's type may hold blanks); "no fonts" when it lists none.
std::vector<std::string> fontsNotEmbedded(const ToolRun& fonts) {
    const std::vector<std::string> lines = linesOf(fonts.out);
    if (lines.size() < 3)
        return {"no fonts"};
    std::vector<std::string> out;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> columns = blankSeparated(lines[i]);
        if (columns.size() < 6 || columns[columns.size() - 5] != "yes")
            out.push_back(lines[i]);
    }
    return out;
}

// The text with its white space (and the no-break space) removed: a line cut where a word had no
// blank, or broken by the layout, then reads as the text it came from.
std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v')
            continue;
        if (text.substr(i, 2) == "\xC2\xA0") {
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

// Each part found in the text after the one before it; the first not found, when one is not.
std::optional<std::string> firstMissingInOrder(const std::string& text,
                                               const std::vector<std::string>& parts) {
    const std::string flat = withoutBlanks(text);
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = flat.find(withoutBlanks(part), at);
        if (found == std::string::npos)
            return part;
        at = found + withoutBlanks(part).size();
    }
    return std::nullopt;
}

// The pages of pdftotext's text (it ends each with a form feed).
std::vector<std::string> pagesOfText(const std::string& text) {
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t end = text.find('\f'); end != std::string::npos;
         start = end + 1, end = text.find('\f', start))
        pages.push_back(text.substr(start, end - start));
    return pages;
}

// ---- every mail of the samples ----

// The body as the PDF takes it: the plain text, else the HTML's text, else the RTF's.
std::string bodyOf(const pst::DecodedItem& item) {
    if (!item.pMessage)
        return {};
    if (holdsText(item.pMessage->pszBody))
        return *item.pMessage->pszBody;
    if (hasHtmlBody(item))
        return htmlBodyOf(item);
    if (const std::optional<store::RtfContent> rtf = rtfBodyOf(item))
        return rtf->text;
    return {};
}

// The body's first words that hold nothing but printable ASCII: what else the body holds (symbols
// a font draws otherwise, characters the layout removes) is checked by the scripts mail.
std::vector<std::string> firstWords(const std::string& body, std::size_t count) {
    std::vector<std::string> out;
    for (const std::string& word : blankSeparated(body)) {
        if (out.size() == count)
            break;
        if (std::all_of(word.begin(), word.end(), [](char c) { return c > ' ' && c < 0x7F; }))
            out.push_back(word);
        else
            break;
    }
    return out;
}

// What pdftotext must show, in this order.
std::vector<std::string> expectedReading(const SavedMail& mail) {
    const store::HeaderLabels labels;
    std::vector<std::string> parts = {std::string(kPdfCompanyLine), labels.from + ":"};
    if (const Sender sender = senderOf(mail.item); holdsText(sender.name))
        parts.push_back(*sender.name);
    parts.push_back(labels.to + ":");
    if (mail.item.pMessage && holdsText(mail.item.pMessage->pszDisplayCc))
        parts.push_back(labels.cc + ":");
    parts.push_back(labels.subject + ":");
    if (const auto subject = subjectOf(mail.item); holdsText(subject))
        parts.push_back(*subject);
    // The names follow in the attachments' order, which the listing does not keep: each is
    // looked for on its own.
    if (!mail.seen->attachments.empty())
        parts.push_back(labels.attachment + " :");
    for (const std::string& word : firstWords(bodyOf(mail.item), 6))
        parts.push_back(word);
    return parts;
}

class SavePdfReal : public ::testing::TestWithParam<SampleScan> {};

INSTANTIATE_TEST_SUITE_P(
    Samples, SavePdfReal,
    ::testing::ValuesIn(SampleScans({"ansi", "unicode", "damaged", "flipped"})), SampleScanName);

TEST_P(SavePdfReal, EveryMailAReadablePdfOfItsTexts) {
    SampleSave sample(GetParam().fixture, GetParam().advance);
    const auto pages = std::make_shared<std::vector<int>>();
    const std::vector<SavedMail> mails = sample.save(SAVE_ALL_PDF, ".pdf", [&](SaveJob& job) {
        job.logoJpeg = programLogo();
        job.makePdfDocument = countingFactory(pages);
    });
    std::vector<fs::path> files;
    for (const SavedMail& mail : mails)
        files.push_back(mail.file);
    const std::vector<ToolRun> infos = runPopplerOnEach("pdfinfo", "", files, sample.work() / "i");
    const std::vector<ToolRun> texts =
        runPopplerOnEach("pdftotext", "-enc UTF-8", files, sample.work() / "t");
    const std::vector<ToolRun> fonts = runPopplerOnEach("pdffonts", "", files, sample.work() / "f");
    // The documents are saved in the order of the files; a mail not decoded again, already a
    // failure, would shift them.
    const bool pagesInOrder = pages->size() == mails.size();
    EXPECT_TRUE(pagesInOrder) << pages->size() << " documents for " << mails.size() << " mails";
    for (std::size_t i = 0; i < mails.size(); ++i) {
        const SavedMail& mail = mails[i];
        EXPECT_EQ(infos[i].status, 0) << describe(mail) << infos[i].err;
        EXPECT_EQ(infos[i].err, "") << describe(mail);
        if (pagesInOrder) {
            EXPECT_EQ(pagesOf(infos[i]), (*pages)[i]) << describe(mail);
        }
        const std::string text = velmarq::test::withoutBidiControls(texts[i].out);
        if (const auto missing = firstMissingInOrder(text, expectedReading(mail)))
            ADD_FAILURE() << describe(mail) << "\nthe text lacks, in its place, [" << *missing
                          << "]:\n"
                          << text.substr(0, 3000);
        // A mail written in part lacks what its report lists: its attachments are not held
        // against the source's.
        for (const SeenAttachment& a : mail.seen->attachments)
            EXPECT_TRUE(!mail.leftOut.empty() ||
                        withoutBlanks(text).find(withoutBlanks(a.name)) != std::string::npos)
                << describe(mail) << "\nthe text lacks the attachment " << a.name;
        for (const std::string& font : fontsNotEmbedded(fonts[i]))
            ADD_FAILURE() << describe(mail) << "\nnot embedded: " << font;
    }
    sample.keepWhenFailed();
}

// ---- mails built here ----

// One mail in "Inbox" saved as PDF by the save job with the real document.
struct MailPdf {
    FilesRun run{SAVE_ALL_PDF};
    std::shared_ptr<std::vector<int>> pages = std::make_shared<std::vector<int>>();
    fs::path file;

    MailPdf(FakeNodeDecoding::Builder mail, std::vector<std::uint8_t> logo) {
        run.job.logoJpeg = std::move(logo);
        run.job.makePdfDocument = countingFactory(pages);
        const Tree tree{{{-1, 0x8042, 0x8022, 1}, {0, 0x200024, 0x8042, 2}},
                        {{1, [] { return Folder("Inbox"); }}, {2, std::move(mail)}}};
        EXPECT_EQ(run.run(tree).outcome, SaveOutcome::Completed);
        EXPECT_EQ(run.result.counts.filesWritten, 1u);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(run.dated()))
            if (entry.is_regular_file())
                file = entry.path();
        EXPECT_FALSE(file.empty());
    }
    // The pages the document made; -1 when not one document was saved.
    int counted() const { return pages->size() == 1 ? pages->front() : -1; }
    ToolRun tool(const std::string& name, const std::string& options) const {
        return runPopplerOnEach(name, options, {file}, run.dest.path() / name).front();
    }
    // Draws the page as a PNG of that name in the build folder, where it is kept.
    void drawPage(int page, const std::string& name) const {
        const fs::path root = fs::path(VELMARQ_BUILD_DIR) / name;
        fs::remove(root.string() + ".png");
        const std::string command = "pdftoppm -png -r 80 -singlefile -f " + std::to_string(page) +
                                    " -l " + std::to_string(page) + " '" + file.string() + "' '" +
                                    root.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(fs::exists(root.string() + ".png"));
    }
};

// The pages the layout rule gives for lines one under the other from the first line of page 1:
// drawn lines start a page when the position is at or below the bottom line, lines that show
// nothing only move it.
int predictedPages(const std::vector<bool>& drawn) {
    int pages = 1;
    int y = kPdfFirstLineY;
    for (const bool draws : drawn) {
        if (draws && y <= kPdfNewPageAtOrBelow) {
            ++pages;
            y = kPdfFirstLineY;
        }
        y -= kPdfLineHeight;
    }
    return pages;
}

// The lines a header line of printable ASCII takes, by the rule of the 80-character chunks (each
// of these chunks fits the page's width): each chunk a line (a chunk of blanks shows nothing),
// and after a cut line one empty line for its delimiter.
std::vector<bool> headerLineSteps(std::string line) {
    constexpr std::size_t kChunk = kPdfChunkCharacters;
    if (line.size() < kChunk)
        return {true};
    std::vector<bool> steps;
    while (!line.empty()) {
        std::size_t length = line.size();
        if (line.size() >= kChunk) {
            length = line.substr(0, kChunk).rfind(' ');
            if (length == std::string::npos || length == 0)
                length = kChunk;
        }
        steps.push_back(line.substr(0, length).find_first_not_of(' ') != std::string::npos);
        line.erase(0, length);
    }
    steps.push_back(false);
    return steps;
}

std::vector<int> numbersAfter(const std::string& text, const std::string& prefix) {
    std::vector<int> out;
    const std::regex number(prefix + "\\s*([0-9]+)");
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
        out.push_back(std::stoi((*it)[1]));
    return out;
}

std::vector<int> oneTo(int count) {
    std::vector<int> out(static_cast<std::size_t>(count));
    std::iota(out.begin(), out.end(), 1);
    return out;
}

struct WordBox {
    int page = 0;
    double xMax = 0, yMax = 0;
    std::string word;
};

// The words of pdftotext -bbox, with their pages; y is measured from the top of the page.
std::vector<WordBox> wordBoxes(const std::string& html) {
    std::vector<WordBox> out;
    static const std::regex kItem(
        "<page |<word xMin=\"[-0-9.]+\" yMin=\"[-0-9.]+\" "
        "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    int page = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), kItem), end; it != end; ++it) {
        if (it->str().starts_with("<page"))
            ++page;
        else
            out.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    }
    return out;
}

// How far below its baseline pdftotext puts a word's box: the font's descent, 0.216 of the size
// in Liberation Serif (about 2.8 points at 13), with room for a fallback face's deeper one.
constexpr double kDescentAllowance = 0.35 * kPdfTextSize;

// No text below the lowest line the layout allows (the first line above the new-page line) nor
// right of the text area; when the text fills pages, their last lines on the lowest line allowed.
void expectInsideTextArea(const MailPdf& pdf, bool fillsPages) {
    const double lowest = platform::kPdfPageHeight - (kPdfNewPageAtOrBelow + 1) + kDescentAllowance;
    const double right = kPdfTextLeft + kPdfTextWidth;
    const std::vector<WordBox> words = wordBoxes(pdf.tool("pdftotext", "-bbox -enc UTF-8").out);
    EXPECT_FALSE(words.empty());
    double deepest = 0;
    for (const WordBox& w : words) {
        deepest = std::max(deepest, w.yMax);
        EXPECT_LE(w.yMax, lowest) << "page " << w.page << ": " << w.word;
        EXPECT_LE(w.xMax, right) << "page " << w.page << ": " << w.word;
    }
    if (!fillsPages)
        return;
    // The lowest line is the last above the new-page line: 730 less a whole number of lines.
    const int lastLine = kPdfFirstLineY - (kPdfFirstLineY - kPdfNewPageAtOrBelow - 1) /
                                              kPdfLineHeight * kPdfLineHeight;
    EXPECT_NEAR(deepest, platform::kPdfPageHeight - lastLine, kDescentAllowance);
}

std::string pdfTextOf(const MailPdf& pdf) {
    return velmarq::test::withoutBidiControls(pdf.tool("pdftotext", "-enc UTF-8").out);
}

// Text is on every page of the document and there are count pages.
void expectCompanyLineOnEveryPage(const std::string& text, int count) {
    const std::vector<std::string> pages = pagesOfText(text);
    EXPECT_EQ(static_cast<int>(pages.size()), count);
    for (std::size_t p = 0; p < pages.size(); ++p)
        EXPECT_NE(pages[p].find(kPdfCompanyLine), std::string::npos) << "page " << p + 1;
}

std::string numberedLines(int count) {
    std::string body;
    for (int i = 1; i <= count; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%sL%04d alpha beta gamma", i > 1 ? "\r\n" : "", i);
        body += line;
    }
    return body;
}

// From, To and Subject, each one line, then the body's lines.
constexpr int kHeaderLines = 3;
// The lines that fill 50 pages exactly: a 51st page would be one of the logo alone if empty lines
// or a miscount made one.
constexpr int kFiftyPagesOfLines = 41 + 49 * 44;

TEST(SavePdfRealLong, ABodyOfFiftyPagesKeepsEveryLineInOrderAboveTheBottom) {
    const std::vector<bool> steps(kHeaderLines + kFiftyPagesOfLines, true);
    ASSERT_EQ(predictedPages(steps), 50);
    const MailPdf pdf(
        [] {
            return MailItemBuilder()
                .subject("Long")
                .sentRepresentingName("Ann")
                .displayTo("Bo")
                .body(numberedLines(kFiftyPagesOfLines))
                .build();
        },
        programLogo());
    EXPECT_EQ(pdf.counted(), 50);
    const ToolRun info = pdf.tool("pdfinfo", "");
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, "");
    EXPECT_EQ(pagesOf(info), 50);
    const std::string text = pdfTextOf(pdf);
    EXPECT_EQ(numbersAfter(text, "L"), oneTo(kFiftyPagesOfLines));
    expectCompanyLineOnEveryPage(text, 50);
    expectInsideTextArea(pdf, true);
    pdf.drawPage(25, "pdf_long_middle_page");
}

TEST(SavePdfRealLong, AToLineOfSixHundredRecipientsBreaksAcrossPages) {
    std::string to;
    for (int i = 1; i <= 600; ++i)
        to += (i > 1 ? "; Name " : "Name ") + std::to_string(i) + " <n" + std::to_string(i) +
              "@x.example>";
    const store::HeaderLabels labels;
    std::vector<bool> steps = {true};  // From
    const std::vector<bool> toSteps = headerLineSteps(labels.to + ": " + to + " ");
    steps.insert(steps.end(), toSteps.begin(), toSteps.end());
    steps.insert(steps.end(), {true, true});  // Subject, body
    const int pages = predictedPages(steps);
    ASSERT_GT(pages, 5);
    const MailPdf pdf(
        [to] {
            return MailItemBuilder()
                .subject("Many")
                .sentRepresentingName("Ann")
                .displayTo(to)
                .body("the end")
                .build();
        },
        programLogo());
    EXPECT_EQ(pdf.counted(), pages);
    const ToolRun info = pdf.tool("pdfinfo", "");
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, "");
    EXPECT_EQ(pagesOf(info), pages);
    const std::string text = pdfTextOf(pdf);
    // A page may break between "Name" and its number, with the next page's company line between.
    EXPECT_EQ(numbersAfter(std::regex_replace(text, std::regex(std::string(kPdfCompanyLine)), ""),
                           "Name"),
              oneTo(600));
    EXPECT_FALSE(firstMissingInOrder(text, {"From:", "Ann", "To:", "Subject:", "Many", "the end"}));
    expectCompanyLineOnEveryPage(text, pages);
    expectInsideTextArea(pdf, true);
}

// ---- the logo ----

TEST(SavePdfRealLogo, OnEveryPageWhenGivenNeitherWithoutAndTheLineAloneWhenBroken) {
    struct Logo {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool line, image;
    };
    const std::vector<std::uint8_t> garbage = {0x00, 0x13, 'n', 'o', 't', 0xFF, 0xD8, 'j', 'p'};
    for (const Logo& logo :
         {Logo{"program's", programLogo(), true, true}, Logo{"none", {}, false, false},
          Logo{"broken", garbage, true, false}}) {
        SCOPED_TRACE(logo.name);
        const MailPdf pdf([] { return Mail("Three pages", numberedLines(100)); }, logo.bytes);
        ASSERT_EQ(pdf.counted(), 3);
        const std::vector<std::string> pages = pagesOfText(pdfTextOf(pdf));
        ASSERT_EQ(pages.size(), 3u);
        std::vector<int> jpegsOnPage(3);
        const std::vector<std::string> rows = linesOf(pdf.tool("pdfimages", "-list").out);
        for (std::size_t i = 2; i < rows.size(); ++i) {
            const std::vector<std::string> columns = blankSeparated(rows[i]);
            ASSERT_GT(columns.size(), 8u) << rows[i];
            EXPECT_EQ(columns[8], "jpeg") << rows[i];
            const int page = std::stoi(columns[0]);
            ASSERT_TRUE(page >= 1 && page <= 3) << rows[i];
            ++jpegsOnPage[page - 1];
        }
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(pages[p].find(kPdfCompanyLine) != std::string::npos, logo.line)
                << "page " << p + 1;
            EXPECT_EQ(jpegsOnPage[p], logo.image ? 1 : 0) << "page " << p + 1;
        }
    }
}

// ---- scripts ----

const char* const kScriptsSubject = "Crème brûlée Привет Καλημέρα שלום مرحبا 你好 こんにちは";
const char* const kScriptsSender = "Zoë Łukasz Дмитрий Ελένη דוד محمد 李明 山田太郎";
const std::vector<std::string> kScriptsAttachments = {
    "résumé.txt", "отчёт.doc", "έκθεση.pdf", "דוח.txt", "تقرير.txt", "报告.txt", "報告書.txt"};
const char* const kScriptsBody =
    "Français : déjà vu, façade, naïve, Ærøskøbing, Łódź, Øresund\r\n"
    "Русский : Съешь же ещё этих мягких французских булок\r\n"
    "Ελληνικά : Ξεσκεπάζω την ψυχοφθόρα βδελυγμία\r\n"
    "עברית : שלום עולם זהו מכתב בדיקה\r\n"
    "العربية : مرحبا بالعالم هذه رسالة اختبار\r\n"
    "中文 : 你好 世界 这是 测试 邮件\r\n"
    "日本語 : こんにちは 世界 これは テスト メール です";

pst::DecodedItem scriptsMail() {
    MailItemBuilder mail;
    mail.subject(kScriptsSubject).sentRepresentingName(kScriptsSender).displayTo("Renée Ωμέγα");
    for (const std::string& name : kScriptsAttachments)
        mail.attachment(name, {'x'});
    return mail.body(kScriptsBody).build();
}

// The words of expected that the text lacks, as pdf_words.py compares them.
std::string missingWords(const MailPdf& pdf, const std::string& text, const std::string& expected) {
    const fs::path work = pdf.run.dest.path() / "words";
    fs::create_directories(work);
    std::ofstream(work / "text", std::ios::binary) << text;
    std::ofstream(work / "expected", std::ios::binary) << expected;
    const std::string command = std::string("/usr/bin/python3 '") + VELMARQ_PDF_WORDS_SCRIPT +
                                "' '" + (work / "text").string() + "' '" +
                                (work / "expected").string() + "' >'" +
                                (work / "missing").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(work / "missing", std::ios::binary);
    std::ostringstream missing;
    missing << in.rdbuf();
    return missing.str();
}

TEST(SavePdfRealScripts, EveryWordOfEveryScriptComesBack) {
    const MailPdf pdf(scriptsMail, programLogo());
    const ToolRun info = pdf.tool("pdfinfo", "");
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, "");
    EXPECT_EQ(pagesOf(info), pdf.counted());
    std::string expected = std::string(kScriptsSubject) + "\n" + kScriptsSender + "\n" +
                           kScriptsBody + "\nRenée Ωμέγα\n";
    for (const std::string& name : kScriptsAttachments)
        expected += name + "\n";
    const std::string text = pdfTextOf(pdf);
    EXPECT_EQ(missingWords(pdf, text, expected), "") << text;
    EXPECT_TRUE(fontsNotEmbedded(pdf.tool("pdffonts", "")).empty());
    expectInsideTextArea(pdf, false);
    pdf.drawPage(1, "pdf_scripts_page");
}

}  // namespace
}  // namespace velmarq::engine::test
