// Node ids: a 5-bit type and a 27-bit index ([MS-PST] NID). Readers test the type of what a scan
// found; writers make ids of a type.
#pragma once

#include <cstdint>

namespace velmarq::pst {

enum class NidType : std::uint8_t {
    Hid = 0x00,
    Internal = 0x01,
    NormalFolder = 0x02,
    SearchFolder = 0x03,
    NormalMessage = 0x04,
    Attachment = 0x05,
    SearchUpdateQueue = 0x06,
    SearchCriteriaObject = 0x07,
    AssocMessage = 0x08,
    ContentsTableIndex = 0x0A,
    ReceiveFolderTable = 0x0B,
    OutgoingQueueTable = 0x0C,
    HierarchyTable = 0x0D,
    ContentsTable = 0x0E,
    AssocContentsTable = 0x0F,
    SearchContentsTable = 0x10,
    AttachmentTable = 0x11,
    RecipientTable = 0x12,
    SearchTableIndex = 0x13,
    Ltp = 0x1F,
};

// The type of a node id; only its low 5 bits count, whatever the id's width.
constexpr NidType nidType(std::uint64_t nid) {
    return static_cast<NidType>(nid & 0x1F);
}
constexpr std::uint32_t makeNid(NidType type, std::uint32_t index) {
    return index << 5 | static_cast<std::uint32_t>(type);
}
constexpr std::uint32_t nidIndex(std::uint32_t nid) {
    return nid >> 5;
}

}  // namespace velmarq::pst
