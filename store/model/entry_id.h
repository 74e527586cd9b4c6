// Entry ids the store layer makes: those of the store and its messages ([MS-PST] 2.4.3.2), and
// the one-off entry ids and search keys of recipients ([MS-OXCDATA] 2.2.5.1).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "store/model/guid.h"
#include "store/model/prop_value.h"

namespace velmarq::store {

using EntryId = Bytes;

// Four zero flag bytes, the store's record key, the node id (little-endian).
EntryId makeMessageEntryId(const Guid& recordKey, std::uint32_t nid);

struct MessageEntryId {
    Guid recordKey;
    std::uint32_t nid;
};
// Nothing unless the bytes have the shape makeMessageEntryId gives.
std::optional<MessageEntryId> parseMessageEntryId(std::span<const std::uint8_t> entryId);

// Four zero flag bytes and the store's record key: what identifies the store to its session.
EntryId makeStoreEntryId(const Guid& recordKey);

// A one-off entry id with Unicode strings (MAPI_ONE_OFF_UNICODE) and no rich content
// (MAPI_ONE_OFF_NO_RICH_INFO): the recipient's whole address in the id.
Bytes makeOneOffEntryId(std::string_view displayName, std::string_view addressType,
                        std::string_view address);

// PR_SEARCH_KEY of a one-off recipient: "TYPE:ADDRESS" in upper case (A to Z) with a NUL.
Bytes makeSearchKey(std::string_view addressType, std::string_view address);

}  // namespace velmarq::store
