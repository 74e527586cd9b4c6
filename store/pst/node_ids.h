// The node ids a new store needs are fixed ([MS-PST] 2.4.1).
#pragma once

#include <cstdint>

#include "pst/ndb/node_id.h"

namespace velmarq::store {

using pst::makeNid;
using pst::nidIndex;
using pst::NidType;

// The three tables of a folder share its index.
constexpr std::uint32_t folderTableNid(std::uint32_t folderNid, NidType table) {
    return makeNid(table, nidIndex(folderNid));
}

inline constexpr std::uint32_t kMessageStoreNid = 0x21;
inline constexpr std::uint32_t kNameToIdMapNid = 0x61;
inline constexpr std::uint32_t kNormalFolderTemplateNid = 0xA1;
inline constexpr std::uint32_t kSearchFolderTemplateNid = 0xC1;
inline constexpr std::uint32_t kRootFolderNid = 0x122;
inline constexpr std::uint32_t kSearchManagementQueueNid = 0x1E1;
inline constexpr std::uint32_t kSearchActivityListNid = 0x201;
inline constexpr std::uint32_t kSearchDomainObjectNid = 0x261;
inline constexpr std::uint32_t kSearchGathererQueueNid = 0x281;
inline constexpr std::uint32_t kSearchGathererDescriptorNid = 0x2A1;
inline constexpr std::uint32_t kSearchGathererFolderQueueNid = 0x321;
inline constexpr std::uint32_t kHierarchyTableTemplateNid = 0x60D;
inline constexpr std::uint32_t kContentsTableTemplateNid = 0x60E;
inline constexpr std::uint32_t kAssocContentsTableTemplateNid = 0x60F;
inline constexpr std::uint32_t kSearchContentsTableTemplateNid = 0x610;
inline constexpr std::uint32_t kAttachmentTableNid = 0x671;  // template, and every message's
inline constexpr std::uint32_t kRecipientTableNid = 0x692;   // template, and every message's

}  // namespace velmarq::store
