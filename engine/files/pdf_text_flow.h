// Lines of text laid out down the pages of a PDF document: the header lines and the body of a mail
// saved as PDF, each drawn from the current position and continued on new pages.
#pragma once

#include <string_view>

#include "platform/pdf/pdf_document.h"

namespace velmarq::engine {

// The page layout, in PDF points: lines step down from the first line of a page, and a new page
// starts when the next line would be at or below the bottom line.
inline constexpr int kPdfFirstLineY = 730;
inline constexpr int kPdfTextLeft = 30;
inline constexpr int kPdfLineHeight = 15;
inline constexpr int kPdfNewPageAtOrBelow = 76;
// A line of the text is drawn in chunks of at most this many code points.
inline constexpr int kPdfChunkCharacters = 80;
// Ends a line inside a text, as CR LF, LF and CR do.
inline constexpr std::string_view kPdfLineDelimiter = "*&";
inline constexpr int kPdfStandardFont = 9;  // Times Bold among the 14 standard PDF fonts
inline constexpr double kPdfTextSize = 13.0;
inline constexpr double kPdfTextRed = 0, kPdfTextGreen = 0, kPdfTextBlue = 0;
// From the left edge of the text to as far before the right edge of the page.
inline constexpr double kPdfTextWidth = platform::kPdfPageWidth - 2 * kPdfTextLeft;

// Where the next line goes: the left end of its baseline.
struct PdfTextPosition {
    int x = kPdfTextLeft;
    int y = kPdfFirstLineY;
    bool operator==(const PdfTextPosition&) const = default;
};

// Sets the text's font, size and colour.
void SetPdfTextStyle(platform::IPdfDocument& pdf);

// Draws the text from the position down, starting new pages as it goes, and gives the position
// after it. The text is made valid UTF-8 (bad bytes become U+FFFD) and loses its control
// characters but tabs and line ends.
PdfTextPosition DrawPdfTextFlow(platform::IPdfDocument& pdf, std::string_view text,
                                PdfTextPosition position);

}  // namespace velmarq::engine
