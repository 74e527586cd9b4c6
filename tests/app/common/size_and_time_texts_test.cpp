// Size texts cut, never rounded, and the long time form in English whatever the locale.
#include <gtest/gtest.h>

#include "app/common/size_and_time_texts.h"
#include "tests/engine/save/env_scope.h"

namespace velmarq::app {
namespace {

// Pins down the texts for byte counts, in a log and a search form, and for times given in seconds
// since 1970. Sizes step up by 1024 and stop at GB, so 2^50 bytes read 1048576.00 GB.
TEST(SizeAndTimeTexts, SizesInTheLargestUnitWithTwoDecimalsCut) {
    const struct {
        std::uint64_t size;
        const char* log;
        const char* search;
    } cases[] = {
        {0, "0 Bytes", "0(Bytes)"},
        {1023, "1023 Bytes", "1023(Bytes)"},
        {1024, "1.00 KB", "1.00(KB)"},
        {1536, "1.50 KB", "1.50(KB)"},
        {2047, "1.99 KB", "1.99(KB)"},
        {1048575, "1023.99 KB", "1023.99(KB)"},
        {1048576, "1.00 MB", "1.00(MB)"},
        {1073741824, "1.00 GB", "1.00(GB)"},
        {5ull * 1073741824 + 1073741823, "5.99 GB", "5.99(GB)"},
        {1ull << 50, "1048576.00 GB", "1048576.00(GB)"},
    };
    // Decimals are cut: 2047 / 1024 is 1.999, which gives 1.99 and not 2.00. Below 1024 the count
    // has none.
    for (const auto& c : cases) {
        EXPECT_EQ(CutSizeText(c.size, kLogSizeForms), c.log) << c.size;
        EXPECT_EQ(CutSizeText(c.size, kSearchSizeForms), c.search) << c.size;
    }
}

TEST(SizeAndTimeTexts, LongTimeInEnglishWithoutLeadingZeroInTheDay) {
    // Set before the first call, so that the expected hours do not depend on the machine's time
    // zone.
    engine::test::EnvScope zone("TZ", "UTC0");
    EXPECT_EQ(LongTimeText(795'191'289), "Tuesday, March 14, 1995, 14:28:09");
    EXPECT_EQ(LongTimeText(0), "Thursday, January 1, 1970, 00:00:00");
    EXPECT_EQ(LongTimeText(951'782'400), "Tuesday, February 29, 2000, 00:00:00");
}

}  // namespace
}  // namespace velmarq::app
