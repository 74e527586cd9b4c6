// At the end of the test program, what pango, cairo and fontconfig keep for the process is freed,
// so that the leak checker sees only what was not given back.
#include <gtest/gtest.h>

#include "platform/pdf/pdf_document.h"

namespace {

class ReleasePdfLibraries : public ::testing::Environment {
  public:
    void TearDown() override { velmarq::platform::ReleasePdfLibraryCaches(); }
};

const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new ReleasePdfLibraries);

}  // namespace
