#include "store/pst/ansi_text.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "pst/text/code_page.h"
#include "pst/text/utf16.h"
#include "store/model/utf.h"

namespace velmarq::store {

namespace {

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

const pst::CodePageConverter& storeConverter() {
    static const pst::CodePageConverter converter(kAnsiStoreCodePage);
    return converter;
}

// The store's code page holds one character per byte, so a table from its characters back to
// their bytes converts text in one pass. iconv, given text with many characters the code page
// lacks, converts the rest of the text again at each one: long bodies in other scripts took
// seconds.
class ByteOfCharacter {
  public:
    ByteOfCharacter() : bytes_(0x10000, kNone) {
        for (unsigned b = 0; b < 0x100; ++b) {
            const std::string one(1, static_cast<char>(b));
            const std::string utf8 = storeConverter().toUtf8(one, kAnsiStoreCodePage);
            std::size_t pos = 0;
            const char32_t c = utf8.empty() ? 0xFFFD : utf::decodeNext(utf8, pos);
            // Only what converts back to the same byte: the table gives what iconv would.
            if (pos == utf8.size() && c < 0x10000 && c != 0xFFFD &&
                storeConverter().fromUtf8(utf8, kAnsiStoreCodePage) == one)
                bytes_[c] = static_cast<std::uint16_t>(b);
        }
    }

    // The text in the code page, "?" for what it lacks; nothing for text with surrogates or an
    // odd byte, which iconv converts.
    std::optional<std::string> convert(std::span<const std::uint8_t> utf16) const {
        if (utf16.size() % 2 != 0)
            return std::nullopt;
        std::string out;
        out.reserve(utf16.size() / 2);
        for (std::size_t i = 0; i < utf16.size(); i += 2) {
            const auto unit = static_cast<std::uint16_t>(utf16[i] | utf16[i + 1] << 8);
            if (unit >= 0xD800 && unit < 0xE000)
                return std::nullopt;
            const std::uint16_t byte = bytes_[unit];
            out.push_back(byte == kNone ? '?' : static_cast<char>(byte));
        }
        return out;
    }

    // Whether the code page lacks a character of the UTF-8 text; a malformed sequence decodes as
    // U+FFFD, which it lacks too.
    bool lacksAny(std::string_view utf8) const {
        for (std::size_t pos = 0; pos < utf8.size();) {
            const char32_t c = utf::decodeNext(utf8, pos);
            if (c >= 0x80 && (c >= 0x10000 || bytes_[c] == kNone))
                return true;
        }
        return false;
    }

  private:
    static constexpr std::uint16_t kNone = 0x100;
    std::vector<std::uint16_t> bytes_;
};

const ByteOfCharacter& byteOfCharacter() {
    static const ByteOfCharacter table;
    return table;
}

std::string narrow(std::span<const std::uint8_t> utf16) {
    // Text that is all ASCII reads the same in the store's code page: each unit's low byte, as
    // the conversion would give it, without two passes through iconv.
    const std::size_t units = utf16.size() / 2;
    std::string ascii;
    ascii.reserve(units);
    for (std::size_t i = 0; i < units && utf16[2 * i + 1] == 0 && utf16[2 * i] < 0x80; ++i)
        ascii.push_back(static_cast<char>(utf16[2 * i]));
    if (ascii.size() == units)
        return ascii;
    if (auto text = byteOfCharacter().convert(utf16))
        return std::move(*text);
    return storeConverter().fromUtf8(pst::utf16LeToUtf8(utf16), kAnsiStoreCodePage);
}

// A property map or a named-property table.
template <class Table>
bool tableReplaces(const Table& table) {
    for (const auto& entry : table.entries()) {
        if (const auto* text = std::get_if<std::string>(&entry.value)) {
            if (ansiReplaces(*text))
                return true;
        } else if (const auto* list = std::get_if<std::vector<std::string>>(&entry.value)) {
            for (const std::string& one : *list)
                if (ansiReplaces(one))
                    return true;
        }
    }
    return false;
}

// ulCount, the offsets of the values, then the values ([MS-PST] 2.3.3.4.2).
std::vector<std::uint8_t> narrowList(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4)
        return bytes;
    const std::uint32_t count = le32(bytes, 0);
    if (count > (bytes.size() - 4) / 4)
        return bytes;
    const std::size_t head = 4 + 4 * std::size_t{count};
    std::vector<std::uint8_t> out(head);
    put32(out, 0, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t begin = le32(bytes, 4 + 4 * std::size_t{i});
        const std::size_t end = i + 1 < count ? le32(bytes, 8 + 4 * std::size_t{i}) : bytes.size();
        put32(out, 4 + 4 * std::size_t{i}, static_cast<std::uint32_t>(out.size()));
        if (begin > end || end > bytes.size())
            continue;
        const std::string text = narrow(std::span(bytes).subspan(begin, end - begin));
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

}  // namespace

std::uint16_t ansiType(std::uint16_t type) {
    return (type & ~MV_FLAG) == PT_UNICODE
               ? static_cast<std::uint16_t>((type & MV_FLAG) | PT_STRING8)
               : type;
}

std::vector<std::uint8_t> ansiBytes(std::uint16_t type, const std::vector<std::uint8_t>& bytes) {
    if (type == PT_UNICODE) {
        const std::string text = narrow(bytes);
        return {text.begin(), text.end()};
    }
    if (type == (MV_FLAG | PT_UNICODE))
        return narrowList(bytes);
    return bytes;
}

bool ansiReplaces(std::string_view utf8) {
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    // What does not come back the same was replaced: "?" for a missing character, and an
    // invalid sequence too.
    return byteOfCharacter().lacksAny(utf8);
}

bool ansiReplacesText(const MapiMessage& message) {
    if (tableReplaces(message.props) || tableReplaces(message.named))
        return true;
    for (const PropertyMap& recipient : message.recipients)
        if (tableReplaces(recipient))
            return true;
    for (const Attachment& attachment : message.attachments) {
        if (tableReplaces(attachment.props))
            return true;
        const auto* embedded = std::get_if<EmbeddedMessage>(&attachment.data);
        if (embedded && ansiReplacesText(embedded->message()))
            return true;
    }
    return false;
}

}  // namespace velmarq::store
