#include "pst/item/one_off_entries.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velmarq::pst {

namespace {

constexpr std::uint64_t kMaxEntries = 256;
constexpr std::uint64_t kMinEntrySize = 37;  // the smallest count * 37 + 4 a valid value has
constexpr std::uint64_t kStringsAt = 24;     // flags 4, provider UID 16, version 2, flags 2
constexpr std::uint64_t kWideFlagAt = 23;    // the high byte of the second flags
constexpr std::array<std::uint8_t, 4> kOneOffUid = {0x81, 0x2B, 0x1F, 0xA4};

// One NUL-terminated string from pos, never past limit; pos moves past its terminator.
std::span<const std::uint8_t> nextString(std::span<const std::uint8_t> v, std::uint64_t& pos,
                                         std::uint64_t limit, std::uint64_t unit) {
    const std::uint64_t start = pos;
    while (pos + unit <= limit) {
        bool nul = true;
        for (std::uint64_t k = 0; k < unit; ++k)
            nul &= v[pos + k] == 0;
        if (nul) {
            pos += unit;
            return v.subspan(start, pos - unit - start);
        }
        pos += unit;
    }
    pos = limit;
    return v.subspan(start, limit - start);
}

std::optional<std::string> keep(std::span<const std::uint8_t> bytes, std::uint16_t type,
                                const TextContext& text) {
    std::string s = CopyTextAsUtf8(bytes, type, text);
    if (s.empty())
        return std::nullopt;
    return s;
}

}  // namespace

void ParseOneOffEntryList(std::span<const std::uint8_t> v, OneOffMemberList& list,
                          const TextContext& text) {
    if (v.size() < 4)
        return;
    const std::uint64_t count = ZeroExtended32(v);
    if (count >= kMaxEntries || count * kMinEntrySize + 4 > v.size())
        return;
    std::vector<std::uint64_t> offsets(count);
    for (std::uint64_t i = 0; i < count; ++i)
        offsets[i] = ZeroExtended32(v.subspan(4 + 4 * i, 4));

    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = offsets[i];
        if (at + kStringsAt > v.size())
            continue;
        if (!std::equal(kOneOffUid.begin(), kOneOffUid.end(), v.begin() + at + 4))
            continue;
        std::uint64_t limit = v.size();
        if (i + 1 < count && offsets[i + 1] > at)
            limit = std::min(limit, offsets[i + 1]);
        const bool wide = v[at + kWideFlagAt] != 0;
        const std::uint64_t unit = wide ? 2 : 1;
        const std::uint16_t type = wide ? 0x001F : 0x001E;
        std::uint64_t pos = at + kStringsAt;
        OneOffMember member;
        member.pszDisplayName = keep(nextString(v, pos, limit, unit), type, text);
        member.pszAddressType = keep(nextString(v, pos, limit, unit), type, text);
        member.pszEmailAddress = keep(nextString(v, pos, limit, unit), type, text);
        (wide ? list.wideMembers : list.ansiMembers).push_back(std::move(member));
    }
}

}  // namespace velmarq::pst
