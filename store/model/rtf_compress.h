// PR_RTF_COMPRESSED in its compressed form (COMPTYPE "LZFu"), as mail programs write it and as
// every reader accepts it; some readers refuse the uncompressed form.
#pragma once

#include <string_view>

#include "store/model/prop_value.h"

namespace velmarq::store {

// The 16-byte header (COMPSIZE = compressed size + 12, RAWSIZE, "LZFu", the CRC of the
// compressed bytes) and the RTF compressed against the preloaded dictionary. Time linear in the
// size: matches are found through a hash of 3-byte prefixes with a bounded chain.
Bytes compressRtf(std::string_view rtf);

}  // namespace velmarq::store
