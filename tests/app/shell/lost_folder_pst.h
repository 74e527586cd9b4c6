// A small Unicode PST whose folder "Projects" is missing from the node tree while its two mails and
// its note are still there, naming it as their parent: a file where items lost their folder.
#pragma once

#include <cstdint>
#include <vector>

namespace velmarq::testing {

// The node id of the folder that is gone; the load names its home for the orphans after it.
inline constexpr std::uint32_t kLostFolderNid = 0x8062;

std::vector<std::uint8_t> LostFolderPst();

// A Unicode PST with one mail in each folder of "Top of Personal Folders": "Inbox", "Projects"
// (with the subfolders "Alpha" and "Beta") and "Archive"; and, in the folder kLostFolderNid that is
// gone, a mail, an appointment and a note. Each subject names where the item lies ("Alpha mail",
// "Lost appointment").
std::vector<std::uint8_t> NestedFoldersWithOrphansPst();

}  // namespace velmarq::testing
