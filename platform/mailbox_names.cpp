#include "platform/mailbox_names.h"

#include "platform/unicode_chars.h"

namespace velmarq::platform {

namespace {

// A name must show as what it is: no path separator, no control, no change of direction,
// nothing that is no character.
bool removed(char32_t code) {
    return code == '/' || code == '\\' || code < 0x20 || code == 0x7F || IsBidiControl(code) ||
           IsNonCharacter(code);
}

}  // namespace

std::string_view CutAtCharacter(std::string_view s, std::size_t limit) {
    if (s.size() <= limit)
        return s;
    // Back off continuation bytes (10xxxxxx) to the first byte of their character.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

std::string SanitizeMailboxName(std::string_view name) {
    std::string kept;
    kept.reserve(name.size());
    while (!name.empty()) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8Char(name, code);
        // An invalid byte is kept as it is.
        const std::size_t taken = length == 0 ? 1 : length;
        if (length == 0 || !removed(code))
            kept += name.substr(0, taken);
        name.remove_prefix(taken);
    }
    std::size_t begin = 0;
    while (begin < kept.size() && kept[begin] == '.')
        ++begin;
    std::string_view rest(kept);
    rest.remove_prefix(begin);
    rest = CutAtCharacter(rest, kMaxNameBytes);
    while (!rest.empty() && (rest.back() == '.' || rest.back() == ' '))
        rest.remove_suffix(1);
    if (rest.empty() || rest == "." || rest == "..")
        return "_";
    return std::string(rest);
}

bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const auto base = std::filesystem::absolute(folder).lexically_normal();
    const auto full = std::filesystem::absolute(path).lexically_normal();
    const auto relative = full.lexically_relative(base);
    if (relative.empty() || relative == ".")
        return false;
    const auto first = *relative.begin();
    return first != ".." && !relative.is_absolute();
}

}  // namespace velmarq::platform
