#include "pst/text/compressed_rtf.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pst/core/byte_reader.h"
#include "pst/ndb/crc.h"
#include "pst/text/rtf_dictionary.h"

namespace velmarq::pst {

namespace {

constexpr std::size_t kDictionarySize = kRtfDictionarySize;
constexpr std::size_t kDictionaryMask = kDictionarySize - 1;
constexpr std::string_view kInitialDictionary = kRtfInitialDictionary;

// A run of eight references (1 + 16 bytes) expands to at most 8 * 17 bytes: 8 times its input.
constexpr std::uint64_t kMaxExpansion = 8;
constexpr std::uint64_t kOutputSlack = 64;

struct Header {
    std::uint32_t compSize;
    std::uint32_t rawSize;
    std::uint32_t compType;
    std::uint32_t crc;
};

struct LzfuResult {
    std::string out;
    bool complete = false;
};

LzfuResult decodeLzfu(std::span<const std::uint8_t> data, std::uint32_t rawSize) {
    std::array<char, kDictionarySize> dictionary{};
    std::copy(kInitialDictionary.begin(), kInitialDictionary.end(), dictionary.begin());
    std::size_t write = kInitialDictionary.size();

    LzfuResult result;
    // RAWSIZE may be damaged: never reserve more than the data can expand to.
    result.out.reserve(std::min<std::uint64_t>(rawSize, kMaxExpansion * data.size()) +
                       kOutputSlack);
    const auto emit = [&](char c) {
        result.out.push_back(c);
        dictionary[write] = c;
        write = (write + 1) & kDictionaryMask;
    };

    ByteReader reader(data);
    while (const auto control = reader.u8()) {
        for (int bit = 0; bit < 8; ++bit) {
            if (!(*control & (1u << bit))) {
                const auto literal = reader.u8();
                if (!literal)
                    return result;
                emit(static_cast<char>(*literal));
                continue;
            }
            const auto token = reader.bytes(2);
            if (!token)  // the value ends inside a reference
                return result;
            const unsigned reference = (unsigned{(*token)[0]} << 8) | (*token)[1];
            const std::size_t offset = reference >> 4;
            const std::size_t length = (reference & 0xF) + 2;
            if (offset == write) {
                result.complete = true;
                return result;
            }
            // Byte by byte: a reference may overlap the bytes it is writing.
            for (std::size_t i = 0; i < length; ++i)
                emit(dictionary[(offset + i) & kDictionaryMask]);
        }
    }
    return result;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where the text goes on after the control at `at` (a backslash): a symbol such as \{ takes the
// one character after it; a control word takes its letters, its number and the blank that ends
// it; \binN also takes the N bytes of binary data after it (at most to the end), where braces
// are data, not groups.
std::size_t afterControl(std::string_view rtf, std::size_t at) {
    std::size_t i = at + 1;
    if (i >= rtf.size())
        return i;
    if (!isAsciiLetter(rtf[i]))
        return i + 1;
    const std::size_t word = i;
    while (i < rtf.size() && isAsciiLetter(rtf[i]))
        ++i;
    const bool bin = rtf.substr(word, i - word) == "bin";
    const bool negative = i < rtf.size() && rtf[i] == '-';
    if (negative)
        ++i;
    std::uint64_t number = 0;
    while (i < rtf.size() && rtf[i] >= '0' && rtf[i] <= '9') {
        // Past the text's size the number changes nothing: the skip ends at the end anyway.
        number =
            std::min<std::uint64_t>(number * 10 + static_cast<unsigned>(rtf[i] - '0'), rtf.size());
        ++i;
    }
    if (i < rtf.size() && rtf[i] == ' ')
        ++i;
    if (bin && !negative)
        i += static_cast<std::size_t>(std::min<std::uint64_t>(number, rtf.size() - i));
    return i;
}

// Closes the groups a damaged stream left open. A dangling backslash would escape the first
// brace, so it goes.
std::uint64_t closeOpenGroups(std::string& rtf) {
    const std::uint64_t open = openRtfGroups(rtf);
    if (open == 0)
        return 0;
    std::size_t backslashes = 0;
    while (backslashes < rtf.size() && rtf[rtf.size() - 1 - backslashes] == '\\')
        ++backslashes;
    if (backslashes % 2 == 1)
        rtf.pop_back();
    rtf.append(open, '}');
    return open;
}

}  // namespace

std::uint64_t openRtfGroups(std::string_view rtf) {
    std::uint64_t depth = 0;
    std::size_t i = 0;
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '\\') {
            i = afterControl(rtf, i);
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && depth > 0)
            --depth;
        ++i;
    }
    return depth;
}

std::optional<RtfDecoding> DecodeCompressedRtf(std::span<const std::uint8_t> value) {
    FieldCursor cursor(value);
    const Header header{cursor.u32le(), cursor.u32le(), cursor.u32le(), cursor.u32le()};
    if (!cursor.ok())
        return std::nullopt;
    const auto contents = value.subspan(kRtfHeaderSize);

    RtfDecoding result;
    if (header.compType == kRtfUncompressed) {
        // COMPSIZE of real MELA values does not count the header's last 12 bytes: ignore it.
        result.storage = RtfStorage::Uncompressed;
        const std::size_t size = std::min<std::uint64_t>(header.rawSize, contents.size());
        result.rtf.assign(reinterpret_cast<const char*>(contents.data()), size);
        result.complete = size == header.rawSize;
        result.crcMatches = header.crc == 0;
        return result;
    }
    if (header.compType != kRtfCompressed)
        return std::nullopt;

    result.storage = RtfStorage::Compressed;
    auto decoded = decodeLzfu(contents, header.rawSize);
    result.rtf = std::move(decoded.out);
    result.complete = decoded.complete;
    result.bracesAdded = closeOpenGroups(result.rtf);
    // COMPSIZE counts the content bytes plus the 12 header bytes after it.
    if (header.compSize >= 12 && header.compSize - 12u <= contents.size())
        result.crcMatches = ComputePstCrc(contents.first(header.compSize - 12u)) == header.crc;
    return result;
}

std::optional<std::string> DecompressRtf(std::span<const std::uint8_t> value) {
    auto decoded = DecodeCompressedRtf(value);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->rtf);
}

std::optional<std::string> DecompressRtf64(std::span<const std::uint8_t> value) {
    return DecompressRtf(value);
}

}  // namespace velmarq::pst
