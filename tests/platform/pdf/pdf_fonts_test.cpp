/*
 * Checks that the font families the PDF code names are present on this machine and that the
 * standard font numbers map to the right family and style. The first check asks fontconfig itself,
 * since it would otherwise quietly substitute another font.
 */
#include "platform/pdf/pdf_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

namespace velmarq::platform {
namespace {

// True when fontconfig's best match for the family is that family itself, not a substitute.
bool installed(std::string_view family) {
    // Copied because a string_view need not end in the NUL that FcNameParse relies on.
    const std::string name(family);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    // Both substitutions complete the pattern and must run before FcFontMatch.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    FcChar8* matched = nullptr;
    // A font can carry several family names, so any of them may match.
    for (int i = 0;
         match != nullptr && FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch;
         ++i)
        found = found || name == reinterpret_cast<const char*>(matched);
    // The matched strings belong to this pattern, so it is freed only after the last comparison.
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

TEST(PdfFonts, EveryFamilyIsInstalled) {
    const auto families = PdfFontFamilies();
    EXPECT_GE(families.size(), 10u);
    for (const auto family : families)
        EXPECT_TRUE(installed(family))
            << "the font family \"" << family
            << "\" is not installed; tools/debian-packages.txt lists the font packages";
}

TEST(PdfFonts, StandardNumbers) {
    // Numbers run in fours: 9 is 8 + 1, bold serif; 6 is 4 + 2, italic sans; a remainder of 3 is
    // both.
    const struct {
        int font;
        std::string_view first;
        bool bold, italic;
    } cases[] = {
        {0, "Liberation Mono", false, false}, {3, "Liberation Mono", true, true},
        {4, "Liberation Sans", false, false}, {6, "Liberation Sans", false, true},
        {9, "Liberation Serif", true, false}, {11, "Liberation Serif", true, true},
        {12, "DejaVu Serif", false, false},   {13, "DejaVu Sans", false, false},
    };
    for (const auto& c : cases) {
        const auto face = StandardPdfFont(c.font);
        ASSERT_TRUE(face) << c.font;
        EXPECT_EQ(face->families.substr(0, face->families.find(',')), c.first) << c.font;
        EXPECT_EQ(face->bold, c.bold) << c.font;
        EXPECT_EQ(face->italic, c.italic) << c.font;
    }
    EXPECT_FALSE(StandardPdfFont(-1));
    EXPECT_FALSE(StandardPdfFont(14));
}

}  // namespace
}  // namespace velmarq::platform
