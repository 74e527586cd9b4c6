#include "store/model/dist_list_members.h"

#include <zlib.h>

#include "store/model/entry_id.h"
#include "store/model/named_props.h"

namespace velmarq::store {
namespace {

std::vector<Bytes> membersOf(const MapiMessage& message, const PropertyTarget& target) {
    const auto* value = getTarget(message, target);
    const auto* members = value ? std::get_if<std::vector<Bytes>>(value) : nullptr;
    return members ? *members : std::vector<Bytes>{};
}

}  // namespace

std::uint32_t distListChecksum(const std::vector<Bytes>& members) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const auto& member : members)
        crc = crc32(crc, member.data(), static_cast<uInt>(member.size()));
    return static_cast<std::uint32_t>(crc);
}

void appendDistListMember(MapiMessage& message, std::string_view name, std::string_view address,
                          std::string_view addressType) {
    const std::string_view type = addressType.empty() && !address.empty() ? "SMTP" : addressType;
    const Bytes member = makeOneOffEntryId(name, type, address);
    auto members = membersOf(message, PidLidDistributionListMembers);
    auto oneOffs = membersOf(message, PidLidDistributionListOneOffMembers);
    members.push_back(member);
    oneOffs.push_back(member);
    setTarget(message, PidLidDistributionListMembers, members);
    setTarget(message, PidLidDistributionListOneOffMembers, oneOffs);
    setTarget(message, PidLidDistributionListChecksum,
              static_cast<std::int32_t>(distListChecksum(members)));
}

}  // namespace velmarq::store
