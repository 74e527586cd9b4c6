// A PDF whose text needs the CJK faces, saved by a program run under the leak checker as its
// users run it: with the default (fast) unwinder, which cannot walk through the PDF libraries'
// frames. What cairo loses for good while it finishes such a PDF must not fail that program.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pdf/pdf_document.h"
#include "tests/support/temp_dir.h"

namespace velmarq::platform {
namespace {

constexpr const char* kChild = "VELMARQ_PDF_LEAK_CHILD";

class DiscardedOutput : public PdfOutput {
  public:
    void write(std::span<const std::uint8_t> bytes) override { size += bytes.size(); }
    std::size_t size = 0;
};

void SaveCjkDocument() {
    const std::unique_ptr<IPdfDocument> document = makePdfDocument();
    document->AddStandardFont(4);
    document->SetTextSize(12);
    // Japanese, Chinese and Korean: each takes a CID-keyed face of its own.
    document->DrawText(72, 700, "\xE5\x8F\x97\xE4\xBF\xA1\xE3\x83\x88\xE3\x83\xAC\xE3\x82\xA4");
    document->DrawText(72, 680, "\xE4\xBC\x9A\xE8\xAE\xAE\xE7\xBA\xAA\xE8\xA6\x81");
    document->DrawText(72, 660, "\xEB\xB0\x9B\xEC\x9D\x80 \xED\x8E\xB8\xEC\xA7\x80\xED\x95\xA8");
    DiscardedOutput output;
    const PdfSaveResult saved = document->SaveToFile(output);
    EXPECT_TRUE(saved.saved) << saved.reason;
    EXPECT_GT(output.size, 0u);
}

TEST(PdfLeaks, ACjkDocumentEndsCleanUnderTheFastUnwinder) {
    if (::getenv(kChild)) {
        SaveCjkDocument();
        return;
    }
    velmarq::test::TempDir dir;
    const std::string errors = (dir.path() / "stderr.txt").string();
    const char* options = ::getenv("ASAN_OPTIONS");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string("ASAN_OPTIONS='") + (options ? options : "") +
                                ":fast_unwind_on_malloc=1' " + kChild + "=1 '" + self +
                                "' --gtest_filter=PdfLeaks.* >/dev/null 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(WIFEXITED(status)) << text.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << text.str();
}

}  // namespace
}  // namespace velmarq::platform
