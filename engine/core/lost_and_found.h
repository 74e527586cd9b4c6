// The names of the synthetic folders that hold items whose folder is unknown.
#pragma once

#include <cstdint>
#include <string>

namespace velmarq::engine {

inline constexpr const char* kLostAndFoundName = "Lost&Found";
inline constexpr std::uint64_t kLostAndFoundNodeId = 5;

// "Lost&Found_" and the missing folder's node id in lower-case hexadecimal without leading zeros.
std::string LostAndFoundSubfolderName(std::uint64_t missingFolderId);

}  // namespace velmarq::engine
