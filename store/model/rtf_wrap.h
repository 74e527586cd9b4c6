// PR_RTF_COMPRESSED in its uncompressed form ([MS-OXRTFCP] 2.1.3.1.1, COMPTYPE "MELA"): a valid
// value that needs no compressor.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/model/prop_value.h"

namespace velmarq::store {

// The 16-byte header (COMPSIZE = size + 12, RAWSIZE, "MELA", CRC 0) and the RTF bytes as given.
Bytes wrapUncompressedRtf(std::string_view rtf);

// The RTF of an uncompressed value; nothing for a compressed or malformed one. COMPSIZE is not
// checked: some writers store the raw size there.
std::optional<std::string> unwrapUncompressedRtf(std::span<const std::uint8_t> value);

}  // namespace velmarq::store
