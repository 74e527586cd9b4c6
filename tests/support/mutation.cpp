#include "tests/support/mutation.h"

#include <algorithm>
#include <cstring>

namespace velmarq::test {

namespace {

constexpr std::uint64_t kBoundary = 512;
constexpr std::uint64_t kNearBoundary = 64;

std::uint64_t pickOffset(SeededRandom& random, std::uint64_t size) {
    if (random.below(2) == 0)
        return random.below(size);
    const std::uint64_t boundary = random.below(size / kBoundary + 1) * kBoundary;
    const std::uint64_t low = boundary > kNearBoundary ? boundary - kNearBoundary : 0;
    return std::min(low + random.below(2 * kNearBoundary), size - 1);
}

// Mostly a few bytes (one field), sometimes a page, rarely a whole block.
std::uint64_t pickLength(SeededRandom& random, std::uint64_t room) {
    const std::uint64_t roll = random.below(20);
    const std::uint64_t cap = roll < 15 ? 16 : roll < 19 ? 512 : 8192;
    return std::min(room, 1 + random.below(cap));
}

void fill(std::vector<std::uint8_t>& bytes, const Mutation& m, std::uint8_t value) {
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(m.offset), m.length, value);
}

void zeroPage(std::vector<std::uint8_t>& bytes, Mutation& m, SeededRandom& random,
              std::uint64_t pageSize) {
    const std::uint64_t pages = (bytes.size() + pageSize - 1) / pageSize;
    m.offset = random.below(pages) * pageSize;
    m.length = std::min(pageSize, bytes.size() - m.offset);
    fill(bytes, m, 0);
}

// A cut anywhere, or within 32 bytes before a multiple of 512: inside a page's trailer.
std::uint64_t pickTruncation(SeededRandom& random, std::uint64_t size) {
    if (random.below(2) == 0)
        return random.below(size);
    const std::uint64_t boundary = random.below(size / kBoundary + 1) * kBoundary;
    const std::uint64_t back = random.below(33);
    return std::min(boundary > back ? boundary - back : 0, size - 1);
}

Mutation applyOne(std::vector<std::uint8_t>& bytes, SeededRandom& random) {
    const std::uint64_t size = bytes.size();
    Mutation m;
    m.kind = static_cast<MutationKind>(random.below(8));
    switch (m.kind) {
        case MutationKind::FlipBits:
            m.offset = pickOffset(random, size);
            m.length = 1 + random.below(8);
            bytes[m.offset] ^= static_cast<std::uint8_t>(1u << random.below(8));
            for (std::uint64_t i = 1; i < m.length; ++i)
                bytes[pickOffset(random, size)] ^= static_cast<std::uint8_t>(1u << random.below(8));
            break;
        case MutationKind::Zeros:
        case MutationKind::Ones:
        case MutationKind::RandomBytes:
            m.offset = pickOffset(random, size);
            m.length = pickLength(random, size - m.offset);
            if (m.kind == MutationKind::RandomBytes)
                for (std::uint64_t i = 0; i < m.length; ++i)
                    bytes[m.offset + i] = static_cast<std::uint8_t>(random.next());
            else
                fill(bytes, m, m.kind == MutationKind::Zeros ? 0x00 : 0xFF);
            break;
        case MutationKind::CopyRange:
            m.source = random.below(size);
            m.offset = pickOffset(random, size);
            m.length = pickLength(random, size - std::max(m.source, m.offset));
            std::memmove(bytes.data() + m.offset, bytes.data() + m.source, m.length);
            break;
        case MutationKind::Truncate:
            m.offset = pickTruncation(random, size);
            bytes.resize(m.offset);
            break;
        case MutationKind::ZeroPage512:
            zeroPage(bytes, m, random, 512);
            break;
        case MutationKind::ZeroPage4k:
            zeroPage(bytes, m, random, 4096);
            break;
    }
    return m;
}

const char* kindName(MutationKind kind) {
    switch (kind) {
        case MutationKind::FlipBits:
            return "flip bits";
        case MutationKind::Zeros:
            return "zeros";
        case MutationKind::Ones:
            return "0xFF";
        case MutationKind::RandomBytes:
            return "random bytes";
        case MutationKind::CopyRange:
            return "copy";
        case MutationKind::Truncate:
            return "truncate";
        case MutationKind::ZeroPage512:
            return "zero 512-byte page";
        case MutationKind::ZeroPage4k:
            break;
    }
    return "zero 4 KB page";
}

}  // namespace

std::uint64_t SeededRandom::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Mutation flipBits(std::vector<std::uint8_t>& bytes, SeededRandom& random, std::uint64_t count) {
    Mutation m;
    m.kind = MutationKind::FlipBits;
    m.length = count;
    for (std::uint64_t i = 0; i < count && !bytes.empty(); ++i) {
        const std::uint64_t at = pickOffset(random, bytes.size());
        if (i == 0)
            m.offset = at;
        bytes[at] ^= static_cast<std::uint8_t>(1u << random.below(8));
    }
    return m;
}

std::vector<Mutation> mutateBytes(std::vector<std::uint8_t>& bytes, SeededRandom& random) {
    std::vector<Mutation> applied;
    const std::uint64_t count = 1 + random.below(4);
    for (std::uint64_t i = 0; i < count && !bytes.empty(); ++i)
        applied.push_back(applyOne(bytes, random));
    return applied;
}

std::string describeMutations(const std::vector<Mutation>& mutations) {
    std::string out;
    for (const Mutation& m : mutations) {
        if (!out.empty())
            out += "; ";
        out += kindName(m.kind);
        if (m.kind == MutationKind::Truncate) {
            out += " to " + hex(m.offset);
            continue;
        }
        if (m.kind == MutationKind::FlipBits) {
            out += " x" + std::to_string(m.length) + ", first at " + hex(m.offset);
            continue;
        }
        out += " (" + hex(m.length) + ") at " + hex(m.offset);
        if (m.kind == MutationKind::CopyRange)
            out += " from " + hex(m.source);
    }
    return out;
}

std::vector<ByteRange> changedRanges(std::span<const std::uint8_t> original,
                                     std::span<const std::uint8_t> mutated) {
    constexpr std::uint64_t kJoin = 64;
    constexpr std::uint64_t kChunk = 4096;  // compared with memcmp first: most chunks are equal
    std::vector<ByteRange> out;
    auto add = [&](std::uint64_t begin, std::uint64_t end) {
        if (!out.empty() && begin <= out.back().end + kJoin)
            out.back().end = end;
        else
            out.push_back({begin, end});
    };
    const std::uint64_t common = std::min(original.size(), mutated.size());
    for (std::uint64_t chunk = 0; chunk < common; chunk += kChunk) {
        const std::uint64_t end = std::min(chunk + kChunk, common);
        if (std::memcmp(original.data() + chunk, mutated.data() + chunk, end - chunk) == 0)
            continue;
        for (std::uint64_t i = chunk; i < end; ++i)
            if (original[i] != mutated[i])
                add(i, i + 1);
    }
    if (original.size() > common)
        add(common, original.size());
    return out;
}

std::uint64_t mutationCaseSeed(std::uint64_t baseSeed, std::string_view seedName,
                               std::uint64_t caseNumber) {
    std::uint64_t name = 0xCBF29CE484222325ull;  // FNV-1a
    for (char c : seedName)
        name = (name ^ static_cast<std::uint8_t>(c)) * 0x100000001B3ull;
    SeededRandom perFile(baseSeed ^ name);
    return SeededRandom(perFile.next() + caseNumber).next();
}

}  // namespace velmarq::test
