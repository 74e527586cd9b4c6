// The faces drawn for the 14 standard PDF fonts, each with a fixed list of families that
// fontconfig falls back to for scripts the first lacks. The list is fixed, not left to the
// machine's fontconfig rules, so that every machine with the packages draws the same.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace velmarq::platform {

struct PdfFontFace {
    std::string_view families;  // comma-separated, as a pango font description takes them
    bool bold = false;
    bool italic = false;
};

// The face for a standard font number (Courier 0-3, Helvetica 4-7, Times 8-11, Symbol 12,
// ZapfDingbats 13; regular, bold, italic, bold italic in each family of four), or nothing for
// another number.
std::optional<PdfFontFace> StandardPdfFont(int font);

// Every family any face names, once each, for a check that they are installed.
std::vector<std::string_view> PdfFontFamilies();

}  // namespace velmarq::platform
