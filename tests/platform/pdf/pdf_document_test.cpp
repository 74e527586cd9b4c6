/*
 * Draws documents, saves them and judges the files by what poppler's tools read back, not by the
 * bytes written. The usual path is to draw, save into the fixture's folder, stop if the returned
 * path is empty, then run a tool and parse its output with the helpers at the top. Tests of line
 * breaking and refused JPEGs need no file and ask the document directly. Font, size, page and
 * image are state that later drawing calls use, and a document can be saved once, so the drawing
 * must come first.
 */
#include "platform/pdf/pdf_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/pdf/jpeg_image.h"
#include "res/images.h"
#include "tests/platform/pdf/pdf_test_files.h"
#include "tests/platform/pdf/poppler.h"
#include "tests/support/temp_dir.h"

namespace velmarq::platform {
namespace {

using test::pdfText;
using test::runPoppler;

// Coordinates are in points with y growing downwards from the top of the page, so yMin is a word's
// upper edge. DrawText counts y from the bottom instead.
struct WordBox {
    double xMin, yMin, xMax, yMax;
    std::string word;
};

// Boxes come back in the order pdftotext prints them. The word is kept as it stands in the markup,
// without decoding entities, and a word with a negative coordinate does not match the pattern and
// is left out.
std::vector<WordBox> wordBoxes(const std::filesystem::path& pdf) {
    const auto html = runPoppler("pdftotext", "-bbox", pdf).out;
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<WordBox> boxes;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it) {
        const auto& m = *it;
        boxes.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return boxes;
}

// The union of the word boxes that span a baseline (pdftotext splits right-to-left text into
// one word per glyph).
std::optional<WordBox> lineBox(const std::vector<WordBox>& boxes, double baselineFromTop) {
    // Stays empty when no box spans the baseline, so callers must test it before use. Only the
    // edges are merged: the word remains that of the first box found.
    std::optional<WordBox> line;
    for (const auto& box : boxes) {
        if (box.yMin > baselineFromTop || box.yMax < baselineFromTop)
            continue;
        if (!line) {
            line = box;
            continue;
        }
        line->xMin = std::min(line->xMin, box.xMin), line->yMin = std::min(line->yMin, box.yMin);
        line->xMax = std::max(line->xMax, box.xMax), line->yMax = std::max(line->yMax, box.yMax);
    }
    return line;
}

// The rows of a poppler tool's table (after its two header lines), split at blanks.
std::vector<std::vector<std::string>> tableRows(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        // The two skipped lines are the column titles and the dashes under them. A cell that
        // contains a blank would become two fields and shift the later indexes, so this suits only
        // tables without such cells.
        if (n < 2)
            continue;
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string field; fields >> field;)
            row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// Poppler reports damage it can repair on stderr while still succeeding, so the error output must
// be empty as well as the status zero. The line break after the page count keeps 1 from matching
// 12. The blanks in "Pages:" copy pdfinfo's column alignment.
void expectCleanPdf(const std::filesystem::path& pdf, int pages) {
    const auto info = runPoppler("pdfinfo", "", pdf);
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, "");
    EXPECT_NE(info.out.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("612 x 792 pts"), std::string::npos) << info.out;
}

// GoogleTest builds a new fixture for each test, so each has a folder of its own and file names
// need to be unique only within a test.
class PdfDocumentTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
};

TEST_F(PdfDocumentTest, APageDrawnAgainAfterOthersWereAdded) {
    auto document = makePdfDocument();
    EXPECT_EQ(document->PageCount(), 1);
    document->DrawText(30, 730, "first");
    document->NewPage();
    document->DrawText(30, 730, "second");
    document->NewPage();
    document->DrawText(30, 730, "third");
    EXPECT_EQ(document->PageCount(), 3);
    document->SelectPage(1);
    document->DrawText(30, 700, "again");
    // Pages count from 1 and there are three, so 0 and 4 name none. Both calls must leave page 1
    // selected, which is why "still" is expected there after "again".
    document->SelectPage(0);
    document->SelectPage(4);
    document->DrawText(30, 680, "still");
    const auto pdf = test::savePdf(*document, dir_.path(), "pages.pdf");
    ASSERT_FALSE(pdf.empty());
    expectCleanPdf(pdf, 3);
    // Limits pdftotext to one page and compares its words as a whole list, so text that landed on
    // a wrong page fails the test on both pages.
    const auto page = [&](int n) {
        const auto range = "-f " + std::to_string(n) + " -l " + std::to_string(n);
        std::istringstream words(pdfText(pdf, range));
        std::vector<std::string> all;
        for (std::string w; words >> w;)
            all.push_back(w);
        return all;
    };
    EXPECT_EQ(page(1), (std::vector<std::string>{"first", "again", "still"}));
    EXPECT_EQ(page(2), std::vector<std::string>{"second"});
    EXPECT_EQ(page(3), std::vector<std::string>{"third"});
}

TEST_F(PdfDocumentTest, TextSitsOnItsBaselineFromTheLeftEvenRightToLeft) {
    const struct {
        int font;
        double baseline;
        std::string text;
    } cases[] = {
        {9, 730, "Baseline"},
        {4, 600, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},                           // Hebrew
        {4, 500, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83"},  // Arabic
    };
    auto document = makePdfDocument();
    document->SetTextSize(13);
    for (const auto& c : cases) {
        document->AddStandardFont(c.font);
        document->DrawText(30, c.baseline, c.text);
    }
    const auto pdf = test::savePdf(*document, dir_.path(), "baseline.pdf");
    ASSERT_FALSE(pdf.empty());
    const auto boxes = wordBoxes(pdf);
    for (const auto& c : cases) {
        // pdftotext measures y from the top of the page.
        const double fromTop = kPdfPageHeight - c.baseline;
        // On a page 792 points high, the baseline at 730 lies 62 points from the top. The three
        // baselines are at least 100 points apart, so a 13-point line cannot be taken for its
        // neighbour.
        const auto box = lineBox(boxes, fromTop);
        ASSERT_TRUE(box) << c.text;
        // The x given to DrawText is the left edge of the line for right-to-left text too, not the
        // place where reading starts.
        EXPECT_NEAR(box->xMin, 30, 0.5) << c.text;
        // With a size of 13 the glyphs must reach at least 7.8 points above the baseline and at
        // most 5.2 below it. For the baseline at 62 that means a top above 54.2 and a bottom above
        // 67.2, which text hung below its y would miss.
        EXPECT_LT(box->yMin, fromTop - 13 * 0.6) << c.text;
        EXPECT_LT(box->yMax, fromTop + 13 * 0.4) << c.text;
    }
}

TEST_F(PdfDocumentTest, EveryScriptComesBackAsText) {
    const struct {
        int font;
        std::string text;
    } cases[] = {
        {8, "Condomínio da imaginação, Ärger über Öl"},
        {9, "Съешь же ещё этих мягких булок"},
        {4, "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία"},
        {5, "שלום עולם יפה"},
        {0, "مرحبا بالعالم الجميل"},
        {10, "我能吞下玻璃而不伤身体"},
        {11, "いろはにほへと ちりぬるを カタカナ"},
        {12, "α β γ ∑ ∞"},
    };
    auto document = makePdfDocument();
    double y = 740;
    for (const auto& c : cases) {
        document->AddStandardFont(c.font);
        document->DrawText(40, y, c.text);
        y -= 30;
    }
    const auto pdf = test::savePdf(*document, dir_.path(), "scripts.pdf");
    ASSERT_FALSE(pdf.empty());
    expectCleanPdf(pdf, 1);
    const auto text = pdfText(pdf);
    // Words are looked up one at a time because the tool may space or order the words of a line
    // differently from the source, above all in right-to-left text.
    for (const auto& c : cases) {
        std::istringstream words(c.text);
        for (std::string word; words >> word;)
            EXPECT_NE(text.find(word), std::string::npos) << word << " not in:\n" << text;
    }
    const auto fonts = runPoppler("pdffonts", "", pdf);
    EXPECT_EQ(fonts.status, 0);
    // The column is found by its title's position, not by splitting at blanks: font types such as
    // "CID TrueType" contain blanks and would shift the fields.
    const auto emb = fonts.out.find("emb");
    ASSERT_NE(emb, std::string::npos);
    std::istringstream lines(fonts.out);
    std::string line;
    int rows = 0;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n >= 2 && line.size() > emb + 3) {
            ++rows;
            EXPECT_EQ(line.substr(emb, 3), "yes") << line;
        }
    }
    // Without a lower bound, an empty table would pass the loop above. The exact count is left
    // open because it depends on which faces supply the glyphs.
    EXPECT_GE(rows, 4) << fonts.out;
}

TEST_F(PdfDocumentTest, OneJpegObjectDrawnOnEachPageAskedFor) {
    auto document = makePdfDocument();
    const int image = document->AddImage(test::gradientJpeg(64, 40));
    const int other = document->AddImage(test::gradientJpeg(20, 20));
    // Image numbers start at 1 because 0 is what AddImage returns for a refused image.
    EXPECT_EQ(image, 1);
    EXPECT_EQ(other, 2);
    document->SelectImage(image);
    document->DrawImage(30, 760, 128, 80);
    document->NewPage();
    document->NewPage();
    // No image is selected again after the two new pages, so this also checks that the selection
    // outlives a page change.
    document->DrawImage(100, 500, 64, 40);
    document->SelectImage(7);  // no such image: nothing selected
    document->DrawImage(100, 300, 64, 40);
    const auto pdf = test::savePdf(*document, dir_.path(), "images.pdf");
    ASSERT_FALSE(pdf.empty());
    expectCleanPdf(pdf, 3);
    const auto list = runPoppler("pdfimages", "-list", pdf);
    EXPECT_EQ(list.status, 0);
    const auto rows = tableRows(list.out);
    // Only the two draws of the first image may be listed. The second image is added but not
    // drawn, and the draw after selecting 7 must place nothing.
    ASSERT_EQ(rows.size(), 2u) << list.out;
    // page num type width height color comp bpc enc interp object ID ...
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[1][0], "3");
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 11u);
        EXPECT_EQ(row[3], "64");
        EXPECT_EQ(row[4], "40");
        EXPECT_EQ(row[8], "jpeg");
    }
    // Field 10 is the PDF object number. Equal numbers on pages 1 and 3 mean that both pages refer
    // to one stored copy.
    EXPECT_EQ(rows[0][10], rows[1][10]) << "the image is written once";
}

TEST_F(PdfDocumentTest, TheImageFillsItsBoxBelowItsTop) {
    auto document = makePdfDocument();
    document->SelectImage(document->AddImage(test::gradientJpeg(10, 10)));
    document->DrawImage(30, 700, 144, 72);  // two by one inch: 72 pixels per inch across
    const auto pdf = test::savePdf(*document, dir_.path(), "box.pdf");
    ASSERT_FALSE(pdf.empty());
    const auto rows = tableRows(runPoppler("pdfimages", "-list", pdf).out);
    ASSERT_EQ(rows.size(), 1u);
    // The resolutions are fields 12 and 13, so a row needs at least 14 fields before they are
    // read.
    ASSERT_GE(rows[0].size(), 14u);
    EXPECT_EQ(rows[0][12], "5");   // x-ppi: 10 pixels over 2 inches
    EXPECT_EQ(rows[0][13], "10");  // y-ppi: 10 pixels over 1 inch
}

TEST_F(PdfDocumentTest, TheBuiltInLogoIsAJpegOf256By160) {
    auto document = makePdfDocument();
    const int logo = document->AddImage(res::LogoJpeg());
    // Zero would mean that the built-in bytes were refused as a JPEG; the rest of the test would
    // then have nothing to draw.
    ASSERT_NE(logo, 0);
    document->SelectImage(logo);
    document->DrawImage(30, 760, 128, 80);
    const auto pdf = test::savePdf(*document, dir_.path(), "logo.pdf");
    ASSERT_FALSE(pdf.empty());
    const auto rows = tableRows(runPoppler("pdfimages", "-list", pdf).out);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_GE(rows[0].size(), 9u);
    EXPECT_EQ(rows[0][3], "256");
    EXPECT_EQ(rows[0][4], "160");
    EXPECT_EQ(rows[0][8], "jpeg");
}

TEST_F(PdfDocumentTest, GreyRgbAndAdobeCmykJpegsKeepTheirColours) {
    const struct {
        int components;
        std::vector<std::uint8_t> pixel;
        std::uint8_t red, green, blue;
        std::string encoding;  // as pdfimages names it
    } cases[] = {
        {1, {200}, 200, 200, 200, "jpeg"},
        {3, {220, 30, 30}, 220, 30, 30, "jpeg"},
        // Adobe's inverted CMYK for pure red; drawn from cairo's pixels, not embedded.
        {4, {255, 0, 0, 255}, 255, 0, 0, "image"},
    };
    auto document = makePdfDocument();
    double x = 36;
    for (const auto& c : cases) {
        std::vector<std::uint8_t> pixels;
        // One flat colour over 256 pixels leaves JPEG compression little to distort, so the
        // tolerance of 6 per channel below can be small.
        for (int i = 0; i < 16 * 16; ++i)
            pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        const int id = document->AddImage(EncodeJpeg(16, 16, c.components, pixels, 95));
        ASSERT_NE(id, 0) << c.components;
        document->SelectImage(id);
        document->DrawImage(x, 720, 72, 72);
        // Boxes are 72 points wide with a gap of 72, so they start at 36, 180 and 324 and the last
        // ends at 396, well inside the 612-point page.
        x += 144;
    }
    const auto pdf = test::savePdf(*document, dir_.path(), "colours.pdf");
    ASSERT_FALSE(pdf.empty());
    const auto rows = tableRows(runPoppler("pdfimages", "-list", pdf).out);
    // One row for each case is needed because rows[i] is matched with cases[i] below, in drawing
    // order.
    ASSERT_EQ(rows.size(), std::size(cases));
    const auto pixels = test::firstPagePixels(pdf);
    ASSERT_FALSE(pixels.empty());
    x = 36;
    for (std::size_t i = 0; i < std::size(cases); ++i, x += 144) {
        const auto& c = cases[i];
        ASSERT_GE(rows[i].size(), 9u);
        EXPECT_EQ(rows[i][8], c.encoding) << c.components;
        // The middle of the box: 36 points below its top, 792 - 720 from the page's top.
        const auto at =
            (static_cast<std::size_t>(792 - 720 + 36) * 612 + static_cast<std::size_t>(x + 36)) * 3;
        // The page is rendered at one pixel per point, in rows of 612 RGB triples from the top.
        // For the first box, row 108 and column 72 give the offset (108 * 612 + 72) * 3 = 198504.
        EXPECT_NEAR(pixels[at], c.red, 6) << c.components;
        EXPECT_NEAR(pixels[at + 1], c.green, 6) << c.components;
        EXPECT_NEAR(pixels[at + 2], c.blue, 6) << c.components;
    }
}

TEST(PdfDocument, BrokenJpegsAreRefused) {
    const auto good = test::gradientJpeg(32, 32);
    // Makes sure that the cuts below stay within the data and that half the file is more than a
    // few bytes.
    ASSERT_GT(good.size(), 400u);
    auto absurd = good;
    // The frame header (FFC0) holds the height and width after its length and precision.
    for (std::size_t i = 0; i + 8 < absurd.size(); ++i) {
        // After the two marker bytes come two of length and one of precision, so the height is at
        // i + 5 and the width at i + 7. Filling both with 0xEAEA claims 60138 by 60138 pixels,
        // over 3.6 billion, for a tiny file. The loop's bound keeps i + 8 inside the vector.
        if (absurd[i] == 0xFF && absurd[i + 1] == 0xC0) {
            absurd[i + 5] = absurd[i + 6] = absurd[i + 7] = absurd[i + 8] = 0xEA;
            break;
        }
    }
    const std::string garbage = "this is not a JPEG at all";
    // In order: no bytes, plain text, the start marker alone, the first half, a file without its
    // two-byte end marker, and the absurd size.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {garbage.begin(), garbage.end()},
        {good.begin(), good.begin() + 2},
        {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)},
        {good.begin(), good.end() - 2},
        absurd,
    };
    auto document = makePdfDocument();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(document->AddImage(cases[i]), 0) << "case " << i;
    // A refused image does not use up a number: after six failures the first good one is still 1.
    EXPECT_EQ(document->AddImage(good), 1);
}

TEST(PdfDocument, LinesAtWidthBreakWordsAndCharactersThatFit) {
    std::string cjk;
    for (int i = 0; i < 80; ++i)
        cjk += "\xE6\xBC\xA2";  // 漢
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "word" + std::to_string(i) + " ";
    // The minimum is a lower bound because the exact breaks depend on the metrics of the installed
    // fonts. The W and 漢 texts have no blanks, so they can only be broken between characters.
    const struct {
        std::string text;
        std::size_t minLines;
    } cases[] = {{std::string(80, 'W'), 2}, {cjk, 2}, {words, 2}, {"short line", 1}};
    auto document = makePdfDocument();
    document->SetTextSize(13);
    for (const auto& c : cases) {
        const auto lines = document->LinesAtWidth(c.text, 552);
        EXPECT_GE(lines.size(), c.minLines) << c.text;
        std::string joined;
        for (const auto& line : lines) {
            // Wrapping a line again must return it unchanged. That shows it fits the width without
            // the test having to measure any glyphs.
            EXPECT_EQ(document->LinesAtWidth(line, 552), std::vector<std::string>{line})
                << "a line that does not fit: " << line;
            EXPECT_NE(line.back(), ' ');
            joined += line;
        }
        // Blanks are taken out of both sides because a break may swallow the one it falls on.
        // Every other character must survive, in order.
        std::string expected = c.text;
        std::erase(expected, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, expected);
    }
    EXPECT_EQ(document->LinesAtWidth("", 552), std::vector<std::string>{""});
    // A line break in the text does not start a new line; it is dropped and its neighbours join.
    // Callers that want separate lines must split the text first.
    EXPECT_EQ(document->LinesAtWidth("a\nb", 552), std::vector<std::string>{"ab"});
}

TEST(PdfDocument, ALargerSizeTakesMoreLines) {
    auto document = makePdfDocument();
    // A run without blanks is broken wherever the width is reached, so the number of lines follows
    // the glyph size directly.
    const std::string text(200, 'x');
    document->SetTextSize(8);
    const auto small = document->LinesAtWidth(text, 300).size();
    document->SetTextSize(24);
    EXPECT_GT(document->LinesAtWidth(text, 300).size(), small);
}

// Fails on the first write, standing in for a full disk. SaveToFile must turn the exception into a
// result that carries its message.
class ThrowingOutput : public PdfOutput {
  public:
    void write(std::span<const std::uint8_t>) override { throw std::runtime_error("disk full"); }
};

TEST(PdfDocument, AnOutputThatThrowsFailsTheSaveWithItsReason) {
    auto document = makePdfDocument();
    document->DrawText(30, 730, "lost");
    ThrowingOutput output;
    const auto result = document->SaveToFile(output);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.reason, "disk full");
    // A failed save uses the document up as well: a second try with a working output is refused
    // and writes no bytes.
    test::BytesOutput again;
    EXPECT_FALSE(document->SaveToFile(again).saved) << "once only";
    EXPECT_TRUE(again.bytes().empty());
}

TEST_F(PdfDocumentTest, OutOfRangeValuesAreIgnoredNotDrawn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A cairo context keeps its first error and draws nothing more after it, so a bad value that
    // got through could cost the valid text that follows. That is why good calls are mixed in with
    // the bad ones.
    auto document = makePdfDocument();
    // Standard fonts are numbered 0 to 13, so these are the nearest values outside the range.
    document->AddStandardFont(-1);
    document->AddStandardFont(14);
    document->SetTextSize(nan);
    document->SetTextSize(-5);
    document->SetTextSize(1e9);
    document->SetTextColor(nan, 2, -1);
    document->DrawText(nan, 700, "nowhere");
    document->DrawText(30, inf, "nowhere");
    document->SetTextSize(12);
    // C3 opens a two-byte sequence, but 28 is "(" and cannot continue it. Only C3 is replaced by
    // U+FFFD, and the bracket stays, as checked below.
    document->DrawText(30, 700, "bad \xC3\x28 bytes\x01\x7F");
    document->DrawText(30, 600, "visible");
    document->SelectImage(document->AddImage(test::gradientJpeg(8, 8)));
    document->DrawImage(30, 500, -10, 10);
    document->DrawImage(30, 500, nan, 10);
    document->DrawImage(30, 500, 1e300, 10);
    (void)document->LinesAtWidth("text", nan);
    (void)document->LinesAtWidth("text", -1);
    const auto pdf = test::savePdf(*document, dir_.path(), "odd.pdf");
    ASSERT_FALSE(pdf.empty());
    expectCleanPdf(pdf, 1);
    const auto text = pdfText(pdf);
    EXPECT_EQ(text.find("nowhere"), std::string::npos);
    EXPECT_NE(text.find("visible"), std::string::npos);
    EXPECT_NE(text.find("bad \xEF\xBF\xBD( bytes"), std::string::npos) << text;
    // The selected image is valid, so an empty table shows that the negative, NaN and huge widths
    // were each turned away.
    EXPECT_EQ(tableRows(runPoppler("pdfimages", "-list", pdf).out).size(), 0u);
}

// Damaged UTF-16 yields non-characters and lone surrogates: the line is drawn with U+FFFD in
// their place, and the document is saved.
TEST_F(PdfDocumentTest, NonCharactersAndSurrogatesAreDrawnAsReplacements) {
    auto document = makePdfDocument();
    const std::string line = "subject \xEF\xBF\xBF\xEF\xBF\xBE\xEF\xB7\x90 end";
    const std::vector<std::string> lines = document->LinesAtWidth(line, 500);
    ASSERT_EQ(lines.size(), 1u);
    document->DrawText(30, 700, lines.front());
    // This line goes to DrawText without passing through LinesAtWidth, unlike the one above, so
    // both ways in are covered. It holds the lone surrogate U+D800 and the non-character U+10FFFF.
    document->DrawText(30, 650, "body \xED\xA0\x80 \xF4\x8F\xBF\xBF tail");
    const auto pdf = test::savePdf(*document, dir_.path(), "nonchars.pdf");
    ASSERT_FALSE(pdf.empty());
    expectCleanPdf(pdf, 1);
    const auto text = pdfText(pdf);
    EXPECT_NE(text.find("subject"), std::string::npos) << text;
    EXPECT_NE(text.find("end"), std::string::npos) << text;
    // The word after the damage proves that the line was neither dropped nor cut short at the bad
    // characters.
    EXPECT_NE(text.find("tail"), std::string::npos) << text;
}

// Each thread has its own document, so what they share is the state that the font and drawing
// libraries keep for the process.
TEST_F(PdfDocumentTest, DocumentsOnSeveralThreadsAtOnce) {
    // Sized before the threads start, so the vector does not move and each thread writes only its
    // own element without a lock.
    std::vector<std::filesystem::path> saved(3);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < saved.size(); ++t) {
        // The index is copied because the loop changes it while the threads run. The other
        // captures are references, which stay valid because the threads are joined below.
        threads.emplace_back([&, t] {
            auto document = makePdfDocument();
            // Gives fonts 0, 4 and 8, a different family group for each thread.
            document->AddStandardFont(static_cast<int>(t) * 4);
            document->DrawText(30, 730, "thread" + std::to_string(t) + " 漢字");
            document->SelectImage(document->AddImage(test::gradientJpeg(16, 16)));
            document->DrawImage(30, 700, 16, 16);
            saved[t] = test::savePdf(*document, dir_.path(), std::to_string(t) + ".pdf");
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < saved.size(); ++t) {
        ASSERT_FALSE(saved[t].empty());
        EXPECT_NE(pdfText(saved[t]).find("thread" + std::to_string(t)), std::string::npos);
    }
}

}  // namespace
}  // namespace velmarq::platform
