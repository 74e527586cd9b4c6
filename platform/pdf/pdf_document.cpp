// Pages are kept as lists of drawing operations and rendered only when saved, so that a page can
// be selected again and drawn on after others were added.
#include "platform/pdf/pdf_document.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/pdf/font_maps.h"
#include "platform/pdf/jpeg_image.h"
#include "platform/pdf/pdf_fonts.h"
#include "platform/pdf/pdf_text.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMARQ_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMARQ_LEAK_CHECKED 1
#endif
#endif
#ifdef VELMARQ_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace velmarq::platform {
namespace {

template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};
using Surface = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_destroy>>;
using Cairo = std::unique_ptr<cairo_t, Freer<cairo_destroy>>;
using FontOptions = std::unique_ptr<cairo_font_options_t, Freer<cairo_font_options_destroy>>;
template <typename T>
using Owned = std::unique_ptr<T, Freer<g_object_unref>>;
// cairo 1.16 loses a small array for good each time it subsets a CID-keyed CFF font (the Noto
// Sans CJK faces) while finishing a PDF. Under the leak checker, what is allocated while cairo
// finishes our surface is not counted: a suppression by name would need a full unwind through
// cairo, which has no frame pointers, and the checker's default unwinder stops at its first frame.
void finishSurface(cairo_surface_t* surface) {
#ifdef VELMARQ_LEAK_CHECKED
    __lsan_disable();
#endif
    cairo_surface_finish(surface);
#ifdef VELMARQ_LEAK_CHECKED
    __lsan_enable();
#endif
}

using FontDescription = std::unique_ptr<PangoFontDescription, Freer<pango_font_description_free>>;
using Attributes = std::unique_ptr<PangoAttrList, Freer<pango_attr_list_unref>>;

// Far beyond any page, still exact in pango's fixed-point units.
constexpr double kMaxCoordinate = 100000;
constexpr double kMinTextSize = 0.5;
constexpr double kMaxTextSize = 1000;
constexpr int kDefaultFont = 4;  // Helvetica

struct TextStyle {
    int font = kDefaultFont;
    double size = 12;
    double red = 0, green = 0, blue = 0;
};

// One drawing on a page: text at (x, y) when image is 0, else that image in the box whose top
// left corner is (x, y).
struct DrawOp {
    double x = 0, y = 0;
    int image = 0;
    double width = 0, height = 0;
    TextStyle style;
    std::string text;
};

using Page = std::vector<DrawOp>;

bool usable(double v) {
    return std::isfinite(v) && std::abs(v) <= kMaxCoordinate;
}

double unit(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// Where cairo's bytes go: the output, which may throw; cairo gets an error back instead and the
// save reports what was thrown.
struct Stream {
    PdfOutput* output;
    bool failed = false;
    std::string reason;
};

cairo_status_t writeToOutput(void* closure, const unsigned char* data, unsigned int length) {
    auto& stream = *static_cast<Stream*>(closure);
    if (stream.failed)
        return CAIRO_STATUS_WRITE_ERROR;
    try {
        stream.output->write({data, length});
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::exception& e) {
        stream.reason = e.what();
    } catch (...) {
        stream.reason = "the output refused the bytes";
    }
    stream.failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
}

class CairoPdfDocument final : public IPdfDocument {
  public:
    CairoPdfDocument() : context_(pango_font_map_create_context(ThreadFontMap())) {
        // Points are layout units, and glyphs are placed as measured, never on a device grid.
        pango_cairo_context_set_resolution(context_.get(), 72);
        pango_context_set_round_glyph_positions(context_.get(), FALSE);
        FontOptions options(cairo_font_options_create());
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context_.get(), options.get());
    }

    void AddStandardFont(int font) override {
        if (StandardPdfFont(font))
            style_.font = font;
    }
    void SetTextSize(double points) override {
        if (std::isfinite(points))
            style_.size = std::clamp(points, kMinTextSize, kMaxTextSize);
    }
    void SetTextColor(double red, double green, double blue) override {
        style_.red = unit(red), style_.green = unit(green), style_.blue = unit(blue);
    }
    void DrawText(double x, double y, std::string_view text) override {
        if (!saved_ && usable(x) && usable(y))
            currentPage().push_back({.x = x, .y = y, .style = style_, .text = PdfLineText(text)});
    }
    std::vector<std::string> LinesAtWidth(std::string_view text, double width) override;

    void NewPage() override {
        if (saved_)
            return;
        pages_.emplace_back();
        current_ = pages_.size() - 1;
    }
    int PageCount() const override { return static_cast<int>(pages_.size()); }
    void SelectPage(int page) override {
        if (page >= 1 && page <= PageCount())
            current_ = static_cast<std::size_t>(page - 1);
    }

    int AddImage(std::span<const std::uint8_t> jpeg) override {
        if (saved_)
            return 0;
        Surface image(DecodeJpeg(jpeg));
        if (!image)
            return 0;
        images_.push_back(std::move(image));
        return static_cast<int>(images_.size());
    }
    void SelectImage(int id) override { image_ = id >= 1 && id <= imageCount() ? id : 0; }
    void DrawImage(double x, double top, double width, double height) override {
        const bool box =
            usable(x) && usable(top) && usable(width) && usable(height) && width > 0 && height > 0;
        if (!saved_ && image_ != 0 && box)
            currentPage().push_back({.x = x,
                                     .y = top,
                                     .image = image_,
                                     .width = width,
                                     .height = height,
                                     .style = {},
                                     .text = {}});
    }

    PdfSaveResult SaveToFile(PdfOutput& output) override;

  private:
    Page& currentPage() { return pages_[current_]; }
    int imageCount() const { return static_cast<int>(images_.size()); }
    Owned<PangoLayout> layout(const TextStyle& style, const std::string& text) const;
    void renderText(cairo_t* cr, const DrawOp& op) const;
    void renderImage(cairo_t* cr, const DrawOp& op) const;

    // The thread's font map is shared by every document of the thread, so fonts are loaded once.
    Owned<PangoContext> context_;
    std::vector<Page> pages_ = std::vector<Page>(1);
    std::size_t current_ = 0;
    std::vector<Surface> images_;
    int image_ = 0;
    TextStyle style_;
    bool saved_ = false;
};

Owned<PangoLayout> CairoPdfDocument::layout(const TextStyle& style, const std::string& text) const {
    Owned<PangoLayout> layout(pango_layout_new(context_.get()));
    // Right-to-left lines start at x like the others; nothing is aligned for them.
    pango_layout_set_auto_dir(layout.get(), FALSE);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);

    const auto face = StandardPdfFont(style.font).value_or(PdfFontFace{});
    const std::string families(face.families);
    FontDescription font(pango_font_description_new());
    pango_font_description_set_family(font.get(), families.c_str());
    pango_font_description_set_weight(font.get(),
                                      face.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(),
                                     face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_size(font.get(),
                                    static_cast<int>(std::lround(style.size * PANGO_SCALE)));
    pango_layout_set_font_description(layout.get(), font.get());

    // A word broken between lines gets no hyphen: the text stays as the mail had it.
    Attributes attributes(pango_attr_list_new());
    pango_attr_list_insert(attributes.get(), pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout.get(), attributes.get());

    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

std::vector<std::string> CairoPdfDocument::LinesAtWidth(std::string_view text, double width) {
    const std::string line = PdfLineText(text);
    auto laidOut = layout(style_, line);
    if (std::isfinite(width)) {
        const double points = std::clamp(width, 1.0, kMaxCoordinate);
        pango_layout_set_width(laidOut.get(), static_cast<int>(std::lround(points * PANGO_SCALE)));
        pango_layout_set_wrap(laidOut.get(), PANGO_WRAP_WORD_CHAR);
    }
    std::vector<std::string> lines;
    for (GSList* l = pango_layout_get_lines_readonly(laidOut.get()); l != nullptr; l = l->next) {
        const auto* layoutLine = static_cast<const PangoLayoutLine*>(l->data);
        const auto start = static_cast<std::size_t>(std::max(layoutLine->start_index, 0));
        const auto length = static_cast<std::size_t>(std::max(layoutLine->length, 0));
        // Blanks where a line is broken are not part of either line.
        auto piece = std::string_view(line).substr(std::min(start, line.size()), length);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
            piece.remove_suffix(1);
        lines.emplace_back(piece);
    }
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

void CairoPdfDocument::renderText(cairo_t* cr, const DrawOp& op) const {
    if (op.text.empty())
        return;
    auto laidOut = layout(op.style, op.text);
    const double baseline = pango_layout_get_baseline(laidOut.get()) / double{PANGO_SCALE};
    cairo_set_source_rgb(cr, op.style.red, op.style.green, op.style.blue);
    cairo_move_to(cr, op.x, kPdfPageHeight - op.y - baseline);
    pango_cairo_show_layout(cr, laidOut.get());
}

void CairoPdfDocument::renderImage(cairo_t* cr, const DrawOp& op) const {
    cairo_surface_t* image = images_[static_cast<std::size_t>(op.image - 1)].get();
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    cairo_save(cr);
    cairo_translate(cr, op.x, kPdfPageHeight - op.y);
    cairo_scale(cr, op.width / width, op.height / height);
    // The same surface on every page: cairo writes its image into the PDF once.
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

PdfSaveResult CairoPdfDocument::SaveToFile(PdfOutput& output) {
    if (saved_)
        return {false, "the document was saved already"};
    saved_ = true;
    Stream stream{&output, false, {}};
    Surface surface(
        cairo_pdf_surface_create_for_stream(writeToOutput, &stream, kPdfPageWidth, kPdfPageHeight));
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    {
        Cairo cr(cairo_create(surface.get()));
        pango_cairo_update_context(cr.get(), context_.get());
        for (const Page& page : pages_) {
            for (const DrawOp& op : page) {
                if (op.image == 0)
                    renderText(cr.get(), op);
                else
                    renderImage(cr.get(), op);
            }
            cairo_show_page(cr.get());
        }
        status = cairo_status(cr.get());
    }
    finishSurface(surface.get());
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface.get());
    if (stream.failed)
        return {false, stream.reason};
    if (status != CAIRO_STATUS_SUCCESS)
        return {false, std::string("cairo: ") + cairo_status_to_string(status)};
    return {true, {}};
}

}  // namespace

std::unique_ptr<IPdfDocument> makePdfDocument() {
    return std::make_unique<CairoPdfDocument>();
}

}  // namespace velmarq::platform
