#include "platform/pdf/pdf_fonts.h"

#include <algorithm>
#include <array>

namespace velmarq::platform {
namespace {

// Scripts the metric-compatible faces lack: Greek and Cyrillic are in them and in DejaVu; then
// Arabic, Hebrew, Devanagari, Thai, Chinese, Japanese (kana) and symbols.
#define VELMARQ_PDF_FALLBACK                                                                \
    "Noto Sans, Noto Sans Arabic, Noto Sans Hebrew, Noto Sans Devanagari, Noto Sans Thai, " \
    "Noto Sans CJK SC, Noto Sans CJK JP, Noto Sans Symbols, Noto Sans Symbols2"

// Courier, Helvetica, Times, Symbol, ZapfDingbats. The last two take Unicode text like the rest,
// so they are faces with Greek, mathematical signs and dingbats.
constexpr std::array<std::string_view, 5> kFamilies = {
    "Liberation Mono, DejaVu Sans Mono, " VELMARQ_PDF_FALLBACK,
    "Liberation Sans, DejaVu Sans, " VELMARQ_PDF_FALLBACK,
    "Liberation Serif, DejaVu Serif, DejaVu Sans, " VELMARQ_PDF_FALLBACK,
    "DejaVu Serif, DejaVu Sans, " VELMARQ_PDF_FALLBACK,
    "DejaVu Sans, " VELMARQ_PDF_FALLBACK,
};

#undef VELMARQ_PDF_FALLBACK

}  // namespace

std::optional<PdfFontFace> StandardPdfFont(int font) {
    if (font < 0 || font > 13)
        return std::nullopt;
    if (font >= 12)
        return PdfFontFace{kFamilies[static_cast<std::size_t>(font - 9)]};
    const int variant = font % 4;
    return PdfFontFace{kFamilies[static_cast<std::size_t>(font / 4)], variant == 1 || variant == 3,
                       variant >= 2};
}

std::vector<std::string_view> PdfFontFamilies() {
    std::vector<std::string_view> families;
    for (std::string_view list : kFamilies) {
        while (!list.empty()) {
            const auto comma = list.find(',');
            auto name = list.substr(0, comma);
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
            while (!name.empty() && name.front() == ' ')
                name.remove_prefix(1);
            if (std::find(families.begin(), families.end(), name) == families.end())
                families.push_back(name);
        }
    }
    return families;
}

}  // namespace velmarq::platform
