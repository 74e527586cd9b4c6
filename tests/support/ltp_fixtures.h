// Heaps, tables and sub-node lists made by the writers of pst/ltp, stored in a PstBuilder file:
// the material of the tests of everything above block access.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/ltp/context_writer.h"
#include "pst/ltp/subnode_block.h"
#include "tests/support/pst_builder.h"

namespace velmarq::test {

// One page as a data block; several as the data blocks of an XBLOCK (asTree forces an XBLOCK
// for one page too). Returns the id the node's bidData names.
std::uint64_t addHeap(PstBuilder& builder, const std::vector<std::vector<std::uint8_t>>& pages,
                      bool asTree = false);
// A table's row matrix blocks as a sub-node's data: one block, or an XBLOCK over them.
std::uint64_t addRowMatrix(PstBuilder& builder, const pst::EncodedHeap& table);
std::uint64_t addSubnodeList(PstBuilder& builder, const pst::Layout& layout,
                             std::vector<pst::SlEntry> entries);

// UTF-16LE bytes of ASCII text (tests name things in ASCII).
std::vector<std::uint8_t> utf16(const char* text);
// Little-endian bytes of a value.
std::vector<std::uint8_t> le32(std::uint32_t v);
std::vector<std::uint8_t> le64(std::uint64_t v);

// Values for a property context: Unicode text (ASCII), a 32-bit number, bytes.
pst::PropertyToWrite textProperty(std::uint16_t id, const char* text);
pst::PropertyToWrite longProperty(std::uint16_t id, std::uint32_t v);
pst::PropertyToWrite binaryProperty(std::uint16_t id, std::vector<std::uint8_t> bytes);
// A property context in one data block, its properties sorted by id as the writer needs them.
std::uint64_t addPropertyContext(PstBuilder& builder, const pst::Layout& layout,
                                 std::vector<pst::PropertyToWrite> properties);
// A folder's property context: its display name and content count, none unread.
std::uint64_t addFolderContext(PstBuilder& builder, const pst::Layout& layout, const char* name,
                               std::uint32_t contentCount = 1);
// A message's property context: its class, its subject and, when given, its plain-text body.
std::uint64_t addMessageContext(PstBuilder& builder, const pst::Layout& layout,
                                const char* messageClass, const char* subject,
                                const char* body = nullptr);

}  // namespace velmarq::test
