// A PDF document that records what is drawn on it instead of drawing: the page layout is tested
// without a PDF. Lines are measured by a simple rule (fakeWidthOf), and a save writes a text
// listing of every page's lines and images, so that a test can read a saved file back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pdf/pdf_document.h"

namespace velmarq::engine::test {

// The fake's measure: 6 points per code point (80 ordinary characters fit the text's 552), 12 for
// "W", 24 for a tab, 13 for the wide characters of East Asian scripts. Blanks at the end of a line
// hang past it and are not measured.
double fakeWidthOf(std::string_view text);

class FakePdfDocument : public platform::IPdfDocument {
  public:
    struct Text {
        int page = 0;
        double x = 0, y = 0;
        std::string text;
        int font = -1;
        double size = 0;
        bool operator==(const Text&) const = default;
    };
    struct Image {
        int page = 0;
        int id = 0;
        double x = 0, top = 0, width = 0, height = 0;
    };

    // Every call in order, as "NewPage", "DrawText 1 30 730 text" ...
    std::vector<std::string> calls;
    std::vector<Text> texts;
    std::vector<Image> images;
    // Fails the save when any text drawn holds this (after writing a first part).
    std::optional<std::string> failSaveWhenDrawn;

    void AddStandardFont(int font) override;
    void SetTextSize(double points) override;
    void SetTextColor(double red, double green, double blue) override;
    void DrawText(double x, double y, std::string_view text) override;
    std::vector<std::string> LinesAtWidth(std::string_view text, double width) override;
    void NewPage() override;
    int PageCount() const override { return pages_; }
    void SelectPage(int page) override;
    // An id from 1 for bytes that begin as a JPEG does (FF D8 FF), else 0.
    int AddImage(std::span<const std::uint8_t> jpeg) override;
    void SelectImage(int id) override;
    void DrawImage(double x, double top, double width, double height) override;
    // Writes "%PDF-fake" and then every call, a line each.
    platform::PdfSaveResult SaveToFile(platform::PdfOutput& output) override;

    // The texts drawn on one page, in order.
    std::vector<std::string> textsOn(int page) const;

  private:
    int pages_ = 1;
    int current_ = 1;
    int font_ = -1;
    double size_ = 0;
    int images_ = 0;
    int selectedImage_ = 0;
    bool saved_ = false;
};

// Makes fake documents for a job; each fails its save when it draws failSaveWhenDrawn.
std::function<std::unique_ptr<platform::IPdfDocument>()> fakePdfFactory(
    std::optional<std::string> failSaveWhenDrawn = std::nullopt);

}  // namespace velmarq::engine::test
