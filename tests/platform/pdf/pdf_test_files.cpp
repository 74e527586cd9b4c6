/*
 * Builds small JPEGs and writes finished documents to disk for the PDF tests.
 */
#include "tests/platform/pdf/pdf_test_files.h"

#include <fstream>

#include "platform/pdf/jpeg_image.h"

namespace velmarq::test {

std::vector<std::uint8_t> gradientJpeg(int width, int height) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Multiplying first keeps the integer division from giving 0 throughout; at width 64
            // red runs from 0 to 251.
            rgb.push_back(static_cast<std::uint8_t>(x * 255 / width));
            rgb.push_back(static_cast<std::uint8_t>(y * 255 / height));
            rgb.push_back(128);
        }
    }
    return platform::EncodeJpeg(width, height, 3, rgb, 85);
}

std::filesystem::path savePdf(platform::IPdfDocument& document, const std::filesystem::path& folder,
                              const std::string& name) {
    BytesOutput output;
    if (!document.SaveToFile(output).saved)
        return {};
    const auto path = folder / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(output.bytes().data()),
               static_cast<std::streamsize>(output.bytes().size()));
    return path;
}

}  // namespace velmarq::test
