#include "store/model/clean_text.h"

#include "store/model/utf.h"

namespace velmarq::store {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::string cleanHeaderLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // A tab or line break between words stays a word break; at either end it goes.
    bool wordBreak = false;
    while (pos < text.size()) {
        const char32_t c = utf::decodeNext(text, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            wordBreak = wordBreak || ((c == '\t' || c == '\r' || c == '\n') && !out.empty());
            continue;
        }
        if (wordBreak && out.back() != ' ' && c != ' ')
            out += ' ';
        wordBreak = false;
        utf::appendUtf8(out, c);
    }
    return out;
}

std::string cleanHeaderText(std::string_view text) {
    const std::string out = cleanHeaderLine(text);
    std::size_t begin = 0;
    while (begin < out.size() && isBlank(out[begin]))
        ++begin;
    std::size_t end = out.size();
    while (end > begin && isBlank(out[end - 1]))
        --end;
    return out.substr(begin, end - begin);
}

}  // namespace velmarq::store
