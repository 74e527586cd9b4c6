// A message as a node's data and sub-nodes ([MS-PST] 2.4.5, 2.4.6): its property context, the
// recipient table (sub-node 0x692), the attachment table (sub-node 0x671) and one sub-node per
// attachment, whose own sub-nodes hold large values and embedded messages. Attachment files are
// streamed into the file, never held whole.
#pragma once

#include <cstdint>
#include <vector>

#include "store/model/mapi_message.h"
#include "store/pst/node_builder.h"

namespace velmarq::store {

struct WrittenMessage {
    std::uint64_t bidData = 0;
    std::uint64_t bidSub = 0;
    std::uint32_t size = 0;  // PR_MESSAGE_SIZE as written
    // The message's properties as written, by id: what its contents-table row is made of.
    std::vector<ContextProperty> properties;
};

// Named properties take their ids from names, the store's registry.
WrittenMessage writeMessage(NdbWriter& ndb, NidAllocator& nids, NameRegistry& names,
                            const MapiMessage& message);

// The contents-table row of a message written in a folder: the columns of kind.
TableRow contentsRow(const WrittenMessage& message, std::uint32_t nid,
                     std::span<const pst::ColumnToWrite> columns);

}  // namespace velmarq::store
