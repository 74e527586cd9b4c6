// What the leak checker needs to judge the PDF binding. At the end of the test program, what
// pango, cairo and fontconfig keep for the process is freed, so that it sees only what was not
// given back. And stacks through cairo, built without frame pointers, are unwound in full, so
// that a leak's report shows the whole path through the libraries.
#include <gtest/gtest.h>

#include "platform/pdf/pdf_document.h"
#include "tests/support/sanitizer.h"

#if VELMARQ_ASAN
#include <sanitizer/asan_interface.h>

// Options in ASAN_OPTIONS come after these and win.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
#endif

namespace {

class ReleasePdfLibraries : public ::testing::Environment {
  public:
    void TearDown() override { velmarq::platform::ReleasePdfLibraryCaches(); }
};

const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new ReleasePdfLibraries);

}  // namespace
