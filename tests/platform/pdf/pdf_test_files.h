// What the PDF tests share: a JPEG made here, and documents saved into a test folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/pdf/pdf_document.h"

namespace velmarq::test {

// A JPEG of a colour gradient, width x height pixels.
std::vector<std::uint8_t> gradientJpeg(int width, int height);

// Where a saved document's bytes go.
class BytesOutput : public platform::PdfOutput {
  public:
    void write(std::span<const std::uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Saves the document into folder/name; the path, or an empty one when the save failed.
std::filesystem::path savePdf(platform::IPdfDocument& document, const std::filesystem::path& folder,
                              const std::string& name);

}  // namespace velmarq::test
