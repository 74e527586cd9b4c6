#include "store/eml/part_encoding.h"

#include <string_view>

namespace velmarq::store::eml {
namespace {

// RFC 5322's limit on a line, its CRLF not counted.
constexpr std::size_t kMaxLineLength = 998;

using Line = std::span<const std::uint8_t>;

// A field's first line: a name of printable ASCII but ':', then ':'.
bool isFieldLine(Line line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ':')
            return i > 0;
        if (line[i] < 0x21 || line[i] > 0x7E)
            return false;
    }
    return false;
}

bool isContinuation(Line line) {
    return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

struct LineCheck {
    bool eightBit = false;
    bool valid = true;
};

// Splits the bytes into lines at CRLF and checks each: no NUL, no CR or LF on its own, no line
// over the limit; header fields in every section that holds them. A delivery status is sections
// of fields separated by empty lines; any other message has one such section, its header.
LineCheck checkLines(std::span<const std::uint8_t> bytes, bool fieldsInEverySection) {
    LineCheck check;
    bool inFields = true;
    bool sectionStart = true;
    std::size_t start = 0;
    while (start < bytes.size() && check.valid) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
            if (bytes[end] == 0)
                return {false, false};
            check.eightBit = check.eightBit || bytes[end] >= 0x80;
            ++end;
        }
        if (end < bytes.size() &&
            (bytes[end] == '\n' || end + 1 == bytes.size() || bytes[end + 1] != '\n'))
            return {false, false};
        const Line line = bytes.subspan(start, end - start);
        if (line.size() > kMaxLineLength)
            return {false, false};
        if (line.empty()) {
            inFields = fieldsInEverySection;
            sectionStart = true;
        } else if (inFields) {
            check.valid = isFieldLine(line) || (!sectionStart && isContinuation(line));
            sectionStart = false;
        }
        start = end + 2;
    }
    return check;
}

constexpr std::string_view kMessage = "message/";

}  // namespace

PartForm PartFormFor(const std::string& mimeType, std::span<const std::uint8_t> bytes) {
    if (!mimeType.starts_with(kMessage))
        return {mimeType, PartEncoding::Base64};
    const std::string_view subtype = std::string_view(mimeType).substr(kMessage.size());
    const LineCheck check = checkLines(bytes, subtype == "delivery-status");
    // A partial message and a reference to an external body are 7bit only.
    const bool sevenBitOnly = subtype == "partial" || subtype == "external-body";
    if (!check.valid || (check.eightBit && sevenBitOnly))
        return {"application/octet-stream", PartEncoding::Base64};
    return {mimeType, check.eightBit ? PartEncoding::EightBit : PartEncoding::SevenBit};
}

PartForm PartFormForUnread(const std::string& mimeType) {
    if (mimeType.starts_with(kMessage))
        return {"application/octet-stream", PartEncoding::Base64};
    return {mimeType, PartEncoding::Base64};
}

}  // namespace velmarq::store::eml
