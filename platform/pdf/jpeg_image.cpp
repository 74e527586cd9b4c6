#include "platform/pdf/jpeg_image.h"

#include <cairo.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// After <cstdio>: it uses FILE without declaring it.
#include <jpeglib.h>

namespace velmarq::platform {
namespace {

// libjpeg's default error handling prints and exits the process; this one jumps back to the
// caller instead, also for warnings (damaged data libjpeg would draw around).
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    if (level < 0)
        jumpBack(info);
}

void silent(j_common_ptr) {}

void useErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.emit_message = onMessage;
    errors.manager.output_message = silent;
}

// What decoding works on, kept outside the frame that calls setjmp so that nothing it changes
// is lost when libjpeg jumps back.
struct Decoding {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    cairo_surface_t* surface = nullptr;
    std::vector<std::uint8_t> row;
};

bool sizeAccepted(JDIMENSION width, JDIMENSION height) {
    return width > 0 && height > 0 && width <= kMaxJpegSide && height <= kMaxJpegSide &&
           std::uint64_t{width} * height <= kMaxJpegPixels;
}

// One output row of libjpeg's components into cairo's native-endian xRGB words.
void copyRow(const Decoding& d, std::uint32_t* out) {
    const auto* in = d.row.data();
    const int components = d.info.output_components;
    const bool inverted = d.info.saw_Adobe_marker;
    for (JDIMENSION x = 0; x < d.info.output_width; ++x, in += components) {
        std::uint32_t r = in[0], g = in[0], b = in[0];
        if (components == 3) {
            g = in[1], b = in[2];
        } else if (components == 4) {
            // CMYK; Adobe's files store it inverted.
            const auto c = inverted ? in[0] : 255u - in[0], m = inverted ? in[1] : 255u - in[1];
            const auto y = inverted ? in[2] : 255u - in[2], k = inverted ? in[3] : 255u - in[3];
            r = c * k / 255, g = m * k / 255, b = y * k / 255;
        }
        out[x] = (r << 16) | (g << 8) | b;
    }
}

// Decodes into d.surface; false when libjpeg failed or the image is refused. The only frame
// between setjmp and libjpeg's jump back holds nothing with a destructor.
bool decodeInto(Decoding& d, std::span<const std::uint8_t> jpeg) {
    d.info.err = &d.errors.manager;
    useErrors(d.errors);
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!sizeAccepted(d.info.image_width, d.info.image_height))
        return false;
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    const bool gray = d.info.jpeg_color_space == JCS_GRAYSCALE;
    d.info.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&d.info);
    const auto width = static_cast<int>(d.info.output_width);
    const auto height = static_cast<int>(d.info.output_height);
    d.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS)
        return false;
    d.row.resize(static_cast<std::size_t>(width) *
                 static_cast<std::size_t>(d.info.output_components));
    cairo_surface_flush(d.surface);
    unsigned char* pixels = cairo_image_surface_get_data(d.surface);
    const int stride = cairo_image_surface_get_stride(d.surface);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW rows[] = {d.row.data()};
        const auto y = d.info.output_scanline;
        if (jpeg_read_scanlines(&d.info, rows, 1) != 1)
            return false;
        copyRow(d,
                reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride));
    }
    jpeg_finish_decompress(&d.info);
    cairo_surface_mark_dirty(d.surface);
    return true;
}

// Arithmetic coding and CMYK are left to cairo's own pixels: PDF readers are not all sure to
// show those JPEGs as libjpeg does.
bool embeddable(const jpeg_decompress_struct& info) {
    return !info.arith_code && info.output_components != 4;
}

bool attachBytes(cairo_surface_t* surface, std::span<const std::uint8_t> jpeg) {
    auto* copy = static_cast<unsigned char*>(std::malloc(jpeg.size()));
    if (copy == nullptr)
        return false;
    std::memcpy(copy, jpeg.data(), jpeg.size());
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, copy, jpeg.size(), std::free,
                                    copy) != CAIRO_STATUS_SUCCESS) {
        std::free(copy);
        return false;
    }
    return true;
}

struct Encoding {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool encodeInto(Encoding& e, int width, int height, int components,
                std::span<const std::uint8_t> pixels, int quality) {
    e.info.err = &e.errors.manager;
    useErrors(e.errors);
    if (setjmp(e.errors.jump))
        return false;
    jpeg_create_compress(&e.info);
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = static_cast<JDIMENSION>(width);
    e.info.image_height = static_cast<JDIMENSION>(height);
    e.info.input_components = components;
    e.info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    const auto stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
    while (e.info.next_scanline < e.info.image_height) {
        // libjpeg's row type is not const but compression only reads it.
        JSAMPROW rows[] = {const_cast<std::uint8_t*>(pixels.data()) +
                           e.info.next_scanline * stride};
        jpeg_write_scanlines(&e.info, rows, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

}  // namespace

cairo_surface_t* DecodeJpeg(std::span<const std::uint8_t> jpeg) {
    Decoding d;
    const bool decoded = !jpeg.empty() && decodeInto(d, jpeg);
    const bool embed = decoded && embeddable(d.info);
    jpeg_destroy_decompress(&d.info);
    if (decoded && (!embed || attachBytes(d.surface, jpeg)))
        return d.surface;
    if (d.surface != nullptr)
        cairo_surface_destroy(d.surface);
    return nullptr;
}

std::vector<std::uint8_t> EncodeJpeg(int width, int height, int components,
                                     std::span<const std::uint8_t> pixels, int quality) {
    const bool known = components == 1 || components == 3 || components == 4;
    if (!known || width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                             static_cast<std::size_t>(components))
        return {};
    Encoding e;
    const bool encoded = encodeInto(e, width, height, components, pixels, quality);
    jpeg_destroy_compress(&e.info);
    std::vector<std::uint8_t> out;
    if (encoded)
        out.assign(e.buffer, e.buffer + e.size);
    std::free(e.buffer);
    return out;
}

}  // namespace velmarq::platform
