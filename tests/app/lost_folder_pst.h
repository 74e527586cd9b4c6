// A small Unicode PST whose folder "Projects" is missing from the node tree while its two mails and
// its note are still there, naming it as their parent: a file where items lost their folder.
#pragma once

#include <cstdint>
#include <vector>

namespace velmarq::testing {

// The node id of the folder that is gone; the load names its home for the orphans after it.
inline constexpr std::uint32_t kLostFolderNid = 0x8062;

std::vector<std::uint8_t> LostFolderPst();

}  // namespace velmarq::testing
