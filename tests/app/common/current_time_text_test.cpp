// The time now as logs and reports write it.
#include <gtest/gtest.h>

#include "app/common/current_time_text.h"
#include "tests/engine/save/env_scope.h"

namespace velmarq::app {
namespace {

TEST(CurrentTimeText, OneFormWithoutLineEndAndNothingForNoTime) {
    engine::test::EnvScope zone("TZ", "UTC0");
    EXPECT_EQ(CurrentTimeTextOf(1), "Thu Jan  1 00:00:01 1970");
    EXPECT_EQ(CurrentTimeTextOf(315'626'635), "Wed Jan  2 02:03:55 1980");
    EXPECT_EQ(CurrentTimeTextOf(0), "");
    EXPECT_EQ(CurrentTimeTextOf(-5), "");
    const std::string now = GetCurrentTimeText();
    EXPECT_EQ(now.size(), 24u) << now;
    EXPECT_EQ(now.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace velmarq::app
