// Members of a personal distribution list ([MS-OXOCNTC] 2.2.2.2): each member added is a one-off
// entry id appended to PidLidDistributionListMembers and PidLidDistributionListOneOffMembers, and
// PidLidDistributionListChecksum follows the members.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/model/mapi_message.h"

namespace velmarq::store {

// An empty address type with an address is taken as "SMTP", as for recipients.
void appendDistListMember(MapiMessage& message, std::string_view name, std::string_view address,
                          std::string_view addressType);

// CRC-32 (ISO/IEC 8802-3, zlib's crc32) over the member entry ids one after the other.
std::uint32_t distListChecksum(const std::vector<Bytes>& members);

}  // namespace velmarq::store
