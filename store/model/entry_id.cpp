#include "store/model/entry_id.h"

#include <algorithm>
#include <array>

#include "pst/core/endian.h"
#include "store/model/utf.h"

namespace velmarq::store {
namespace {

constexpr std::size_t kMessageEntryIdSize = 24;
// MAPI_ONE_OFF_UID {A41F2B81-A3BE-1910-9D6E-00DD010F5402} in its byte form.
constexpr std::array<std::uint8_t, 16> kOneOffProvider{
    0x81, 0x2B, 0x1F, 0xA4, 0xBE, 0xA3, 0x10, 0x19, 0x9D, 0x6E, 0x00, 0xDD, 0x01, 0x0F, 0x54, 0x02};
constexpr std::uint16_t MAPI_ONE_OFF_UNICODE = 0x8000;
constexpr std::uint16_t MAPI_ONE_OFF_NO_RICH_INFO = 0x0001;

void appendString(Bytes& out, std::string_view text) {
    utf::appendUtf16Le(out, text);
    out.push_back(0);
    out.push_back(0);
}

}  // namespace

EntryId makeStoreEntryId(const Guid& recordKey) {
    EntryId id(4, 0);
    const auto key = recordKey.bytes();
    id.insert(id.end(), key.begin(), key.end());
    return id;
}

EntryId makeMessageEntryId(const Guid& recordKey, std::uint32_t nid) {
    EntryId id = makeStoreEntryId(recordKey);
    id.resize(kMessageEntryIdSize);
    pst::storeLe<std::uint32_t>(id, 20, nid);
    return id;
}

std::optional<MessageEntryId> parseMessageEntryId(std::span<const std::uint8_t> entryId) {
    if (entryId.size() != kMessageEntryIdSize ||
        !std::all_of(entryId.begin(), entryId.begin() + 4, [](std::uint8_t b) { return b == 0; }))
        return std::nullopt;
    return MessageEntryId{Guid::fromBytes(entryId.subspan<4, 16>()),
                          pst::loadLe<std::uint32_t>(entryId.data() + 20)};
}

Bytes makeOneOffEntryId(std::string_view displayName, std::string_view addressType,
                        std::string_view address) {
    Bytes id(4, 0);
    id.insert(id.end(), kOneOffProvider.begin(), kOneOffProvider.end());
    id.resize(id.size() + 4);
    pst::storeLe<std::uint16_t>(id, 20, 0);  // version
    pst::storeLe<std::uint16_t>(id, 22, MAPI_ONE_OFF_UNICODE | MAPI_ONE_OFF_NO_RICH_INFO);
    appendString(id, displayName);
    appendString(id, addressType);
    appendString(id, address);
    return id;
}

Bytes makeSearchKey(std::string_view addressType, std::string_view address) {
    const std::string key = utf::asciiUpper(std::string(addressType) + ":" + std::string(address));
    Bytes bytes(key.begin(), key.end());
    bytes.push_back(0);
    return bytes;
}

}  // namespace velmarq::store
