#include "platform/pdf/pdf_text.h"

#include "platform/mailbox_names.h"

namespace velmarq::platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of s and its code point, or 0 when
// the first byte does not start one.
std::size_t decodeOne(std::string_view s, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

bool dropped(char32_t code) {
    const bool c0 = code < 0x20 && code != '\t';
    const bool c1 = code >= 0x7F && code <= 0x9F;
    return c0 || c1 || code == 0x2028 || code == 0x2029;
}

}  // namespace

std::string PdfLineText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t code = 0;
        std::size_t length = decodeOne(text, code);
        if (length == 0) {
            out += kReplacement;
            length = 1;
        } else if (!dropped(code)) {
            out += text.substr(0, length);
        }
        text.remove_prefix(length);
        if (out.size() >= kMaxPdfTextBytes)
            break;
    }
    return std::string(CutAtCharacter(out, kMaxPdfTextBytes));
}

}  // namespace velmarq::platform
