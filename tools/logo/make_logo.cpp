// Draws the program's logo, res/logo.jpg: the name in white on a plain blue ground. Built on
// request (cmake --build <dir> --target velmarq-make-logo) and run as
//   velmarq-make-logo res/logo.jpg
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/pdf/jpeg_image.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 160;

void drawLogo(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0x1F / 255.0, 0x3A / 255.0, 0x5F / 255.0);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // The px suffix makes 34 an absolute size in device units, so the font resolution does not
    // change the size of the word.
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans Bold 34px");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "Velmarq", -1);
    PangoRectangle ink;
    // The ink rectangle is relative to the layout's origin, so its x and y have to be taken off
    // again when placing the text. With ink 140 wide starting at x = 2, the layout goes to (256 -
    // 140) / 2 - 2 = 56.
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    // Centred on the ink, not on the line box, so that the word looks centred.
    cairo_move_to(cr, (kWidth - ink.width) / 2.0 - ink.x, (kHeight - ink.height) / 2.0 - ink.y);
    cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, layout);
    // The layout keeps its own copy of the description, so this one still has to be freed here.
    pango_font_description_free(font);
    g_object_unref(layout);
}

// Packs the pixels as R, G, B bytes, top row first, without the row padding that the stride may
// include. Each pixel is a native-endian 32-bit word with red in bits 16 to 23, so shifting works
// on either byte order: 0x1F3A5F gives 1F, 3A, 5F.
std::vector<std::uint8_t> rgbOf(cairo_surface_t* surface) {
    // Pending drawing must reach the image memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < kWidth; ++x) {
            rgb.push_back(static_cast<std::uint8_t>(row[x] >> 16));
            rgb.push_back(static_cast<std::uint8_t>(row[x] >> 8));
            rgb.push_back(static_cast<std::uint8_t>(row[x]));
        }
    }
    return rgb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    drawLogo(cr);
    cairo_destroy(cr);
    // rgbOf reads the surface's own memory, so the surface may be destroyed only after this call.
    const auto jpeg = velmarq::platform::EncodeJpeg(kWidth, kHeight, 3, rgbOf(surface), 92);
    cairo_surface_destroy(surface);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg.data()),
              static_cast<std::streamsize>(jpeg.size()));
    // Status 1 covers an empty encoder result and an output file that could not be opened; 2 is
    // kept for wrong usage.
    return jpeg.empty() || !out ? 1 : 0;
}
