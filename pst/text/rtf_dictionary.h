// The dictionary that compressed RTF starts from: its first 207 bytes are preloaded, and the
// first byte written goes right after them. Reader and writer share it.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmarq::pst {

inline constexpr std::size_t kRtfDictionarySize = 4096;

inline constexpr std::string_view kRtfInitialDictionary =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
    "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
    "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
static_assert(kRtfInitialDictionary.size() == 207);

}  // namespace velmarq::pst
