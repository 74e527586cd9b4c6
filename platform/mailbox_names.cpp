#include "platform/mailbox_names.h"

namespace velmarq::platform {

namespace {

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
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
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || isControl(c))
            continue;
        kept.push_back(ch);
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
