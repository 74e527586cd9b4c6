#include "platform/pdf/pdf_text.h"

#include "platform/mailbox_names.h"
#include "platform/unicode_chars.h"

namespace velmarq::platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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
        std::size_t length = DecodeUtf8Char(text, code);
        if (length == 0) {
            out += kReplacement;
            length = 1;
        } else if (IsNonCharacter(code)) {
            // cairo refuses a whole line that holds one.
            out += kReplacement;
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
