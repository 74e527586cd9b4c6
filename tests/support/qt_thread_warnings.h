// Turns Qt's warnings about objects used from the wrong thread into test failures: a fixture that
// derives from it fails when Qt reported such a use during the test.
#pragma once

#include <gtest/gtest.h>

namespace velmarq::testing {

class QtThreadWarningsFail : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// True for the messages Qt gives when an object is used across threads.
bool IsCrossThreadWarning(const char* message);

}  // namespace velmarq::testing
