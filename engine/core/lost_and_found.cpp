/*
 * Builds subfolder names for the lost-and-found folder: id 0x8022 gives "Lost&Found_8022".
 */
#include "engine/core/lost_and_found.h"

#include <cstdio>

namespace velmarq::engine {

std::string LostAndFoundSubfolderName(std::uint64_t missingFolderId) {
    // A 64-bit id takes at most 16 hex digits, plus the terminating NUL.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(missingFolderId));
    return std::string(kLostAndFoundName) + "_" + digits;
}

}  // namespace velmarq::engine
