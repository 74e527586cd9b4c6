// A PDF document drawn page by page: text in one typeface at a size and colour, lines measured at
// a width, pages added and selected again, JPEG images placed on them, and the whole written out
// once. Coordinates are PDF points on a US Letter page (612 x 792), origin at the bottom left, y
// growing upward. Text is UTF-8; a text's position is the left end of its baseline.
//
// An instance belongs to one thread; nothing it holds is shared.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmarq::platform {

// Where a finished document's bytes go. write() throws to refuse them; the save then fails with
// what it threw.
class PdfOutput {
  public:
    virtual ~PdfOutput() = default;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

struct PdfSaveResult {
    bool saved = false;
    std::string reason;  // why not
};

inline constexpr double kPdfPageWidth = 612;
inline constexpr double kPdfPageHeight = 792;

class IPdfDocument {
  public:
    virtual ~IPdfDocument() = default;

    // The font for the text drawn after, by the number the 14 standard PDF fonts are known by
    // (Courier 0-3, Helvetica 4-7, Times 8-11, ...). Scripts the face lacks fall back to faces
    // that have them.
    virtual void AddStandardFont(int font) = 0;
    virtual void SetTextSize(double points) = 0;
    virtual void SetTextColor(double red, double green, double blue) = 0;  // 0 to 1 each
    // One line of text on the current page; line ends in it are not followed. Malformed UTF-8
    // shows as U+FFFD; control characters other than tab are dropped.
    virtual void DrawText(double x, double y, std::string_view text) = 0;
    // The lines the text takes when broken at width points with the current font and size: at
    // word boundaries, or between characters where the script has no blanks. A text that fits is
    // one line; an empty text is one empty line. Each line is a piece of the text as DrawText
    // would draw it, without the blanks at its end.
    virtual std::vector<std::string> LinesAtWidth(std::string_view text, double width) = 0;

    // Adds a page after the last and makes it current. A new document has one page.
    virtual void NewPage() = 0;
    virtual int PageCount() const = 0;
    // Makes page 1 to PageCount() current; another number is ignored.
    virtual void SelectPage(int page) = 0;

    // An image from a JPEG's bytes: its id, or 0 when they are not a readable JPEG.
    virtual int AddImage(std::span<const std::uint8_t> jpeg) = 0;
    virtual void SelectImage(int id) = 0;
    // The selected image in the box whose top left corner is (x, top).
    virtual void DrawImage(double x, double top, double width, double height) = 0;

    // Renders every page into output. Once only: the document takes nothing more after.
    virtual PdfSaveResult SaveToFile(PdfOutput& output) = 0;
};

// A document drawn with cairo and pango.
std::unique_ptr<IPdfDocument> makePdfDocument();

// Frees what pango, cairo and fontconfig keep for the life of the process (font maps, font
// caches), for a program checked for leaks, at its end: no document may exist then, nor any other
// thread that made one, and none be made after. Waits up to 10 seconds for pango to finish the
// font maps, and frees cairo's and fontconfig's caches only when it has.
void ReleasePdfLibraryCaches();

// Calls ReleasePdfLibraryCaches() when it goes: the first object of a program's main, so that
// every window, job and thread of the program has ended before it does.
class PdfLibraryCachesAtExit {
  public:
    PdfLibraryCachesAtExit() = default;
    ~PdfLibraryCachesAtExit() { ReleasePdfLibraryCaches(); }
    PdfLibraryCachesAtExit(const PdfLibraryCachesAtExit&) = delete;
    PdfLibraryCachesAtExit& operator=(const PdfLibraryCachesAtExit&) = delete;
};

}  // namespace velmarq::platform
