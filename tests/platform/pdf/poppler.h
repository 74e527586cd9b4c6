// The poppler command-line tools as the oracle of the PDF files we write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmarq::test {

struct ToolRun {
    int status = -1;  // the exit status, or -1 when the tool did not run
    std::string out, err;
};

// Runs tool (pdfinfo, pdftotext, pdffonts, pdfimages) with options before the PDF's path; what
// the tool writes to standard output is captured (pdftotext is told to write there).
ToolRun runPoppler(const std::string& tool, const std::string& options,
                   const std::filesystem::path& pdf);

// The tool run on each PDF from one shell, so that many files pay for one start: one result per
// file, in order. work is a folder for the runs' own files.
std::vector<ToolRun> runPopplerOnEach(const std::string& tool, const std::string& options,
                                      const std::vector<std::filesystem::path>& pdfs,
                                      const std::filesystem::path& work);

// The bidirectional controls pdftotext puts around right-to-left runs (U+202A-202E,
// U+2066-2069) as blanks.
std::string withoutBidiControls(std::string text);

// The text of pdftotext (never -raw: it keeps right-to-left words in drawing order) with the
// bidirectional controls it puts around right-to-left runs (U+202A-202E, U+2066-2069) as blanks.
std::string pdfText(const std::filesystem::path& pdf, const std::string& options = "");

// Page 1 drawn by pdftoppm at 72 pixels per inch (one pixel a point), RGB triples row by row
// from the top; empty when it could not be drawn.
std::vector<std::uint8_t> firstPagePixels(const std::filesystem::path& pdf);

}  // namespace velmarq::test
