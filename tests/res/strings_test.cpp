// The string table: texts found by number, and a number it lacks found as none.
#include <gtest/gtest.h>

#include "res/strings.h"

namespace velmarq::res {
namespace {

TEST(Strings, FoundByNumber) {
    EXPECT_EQ(StringText(282), "Another instance of this application is already running.");
    EXPECT_FALSE(FindStringText(-1));
    EXPECT_FALSE(FindStringText(999999));
}

}  // namespace
}  // namespace velmarq::res
