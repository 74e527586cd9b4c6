// Compressed RTF ([MS-OXRTFCP]): the value of a message's compressed-RTF property, either LZFu
// (compressed) or MELA (stored as it is), turned back into RTF bytes. One decoder serves every
// engine; damaged values give what can be decoded, never a read outside the value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmarq::pst {

inline constexpr std::size_t kRtfHeaderSize = 16;              // COMPSIZE, RAWSIZE, COMPTYPE, CRC
inline constexpr std::uint32_t kRtfCompressed = 0x75465A4C;    // "LZFu"
inline constexpr std::uint32_t kRtfUncompressed = 0x414C454D;  // "MELA"

enum class RtfStorage : std::uint8_t { Compressed, Uncompressed };

struct RtfDecoding {
    std::string rtf;  // the RTF bytes, with any closing braces added
    RtfStorage storage = RtfStorage::Compressed;
    // LZFu: the end reference was reached. MELA: all RAWSIZE bytes were there.
    bool complete = false;
    // Closing braces appended to close the groups left open (a stream cut short or unbalanced).
    std::uint64_t bracesAdded = 0;
    // The CRC field equals the CRC of COMPSIZE - 12 content bytes (LZFu), or is 0 (MELA). Only
    // reported: a wrong CRC never stops the decoding.
    bool crcMatches = false;
};

// The decoded value and how it went, or nothing when the value is shorter than its header or
// COMPTYPE is neither LZFu nor MELA. LZFu decoding runs to the end reference or the end of the
// value (COMPSIZE and RAWSIZE only size the output); MELA gives the RAWSIZE bytes after the
// header, or as many as there are.
std::optional<RtfDecoding> DecodeCompressedRtf(std::span<const std::uint8_t> value);

// The RTF bytes alone. Both names are kept for the two engines; they are the same decoder.
std::optional<std::string> DecompressRtf(std::span<const std::uint8_t> value);
std::optional<std::string> DecompressRtf64(std::span<const std::uint8_t> value);

// How many closing braces the RTF needs to close its open groups: "{" and "}" count unless
// escaped by a backslash or inside the binary data of a \binN; a "}" at depth 0 is ignored.
std::uint64_t openRtfGroups(std::string_view rtf);

}  // namespace velmarq::pst
