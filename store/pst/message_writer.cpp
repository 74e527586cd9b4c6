#include "store/pst/message_writer.h"

#include <algorithm>
#include <fstream>

#include "pst/ltp/heap.h"
#include "store/model/prop_tags.h"
#include "store/model/store_error.h"
#include "store/pst/ansi_text.h"
#include "store/pst/prop_bytes.h"
#include "store/pst/table_templates.h"

namespace velmarq::store {

namespace {

constexpr std::uint16_t kAttachDataId = 0x3701;  // PR_ATTACH_DATA_BIN / PR_ATTACH_DATA_OBJ
constexpr std::uint16_t PT_OBJECT = 0x000D;
constexpr std::int32_t MSGFLAG_READ = 0x01;
constexpr std::int32_t MSGFLAG_HASATTACH = 0x10;
constexpr PropTag PR_MESSAGE_SIZE = 0x0E080003;
constexpr PropTag PR_HASATTACH = 0x0E1B000B;
constexpr PropTag PR_MESSAGE_CODEPAGE = 0x3FFD0003;
constexpr std::size_t kFileChunk = 1 << 16;

std::vector<std::uint8_t> le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

void put(std::vector<ContextProperty>& props, PropTag tag, std::vector<std::uint8_t> bytes) {
    const auto id = tagId(tag);
    const auto it =
        std::find_if(props.begin(), props.end(), [&](const auto& p) { return p.id == id; });
    if (it != props.end())
        *it = {id, tagType(tag), std::move(bytes)};
    else
        props.push_back({id, tagType(tag), std::move(bytes)});
}

const ContextProperty* findProp(const std::vector<ContextProperty>& props, PropTag tag) {
    for (const auto& p : props)
        if (p.id == tagId(tag) && p.type == tagType(tag))
            return &p;
    return nullptr;
}

std::vector<ContextProperty> fixedProperties(const PropertyMap& map) {
    std::vector<ContextProperty> out;
    for (const auto& e : map.entries())
        out.push_back({e.key, e.type, pstValueBytes(e.value, e.type)});
    return out;
}

std::uint64_t sizeOf(const std::vector<ContextProperty>& props) {
    std::uint64_t total = 0;
    for (const auto& p : props)
        total += p.bytes.size() + 8;
    return total;
}

std::uint32_t clamp32(std::uint64_t v) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0x7FFFFFFF));
}

// A table whose columns are the template's and, after them, any other property the rows have,
// as the sub-node nid of the message. Its row matrix and large cells are sub-nodes of the table's
// own, where readers look for them.
void writeObjectTable(NodeBuilder& message, std::uint32_t nid, TableKind kind,
                      const std::vector<std::vector<ContextProperty>>& rowProps,
                      const std::vector<std::uint32_t>& rowIds) {
    NodeBuilder node(message.ndb(), message.nids());
    const auto base = tableColumns(kind);
    std::vector<pst::ColumnToWrite> columns(base.begin(), base.end());
    for (const auto& props : rowProps)
        for (const auto& p : props) {
            const bool known = std::any_of(columns.begin(), columns.end(),
                                           [&](const auto& c) { return c.id == p.id; });
            if (!known && p.id != 0x67F2 && p.id != 0x67F3)
                columns.push_back({p.id, p.type});
        }
    std::vector<TableRow> rows;
    for (std::size_t r = 0; r < rowProps.size(); ++r) {
        TableRow row;
        row.rowId = rowIds[r];
        for (const auto& c : columns) {
            const ContextProperty* p = findProp(rowProps[r], makeTag(c.id, c.type));
            row.cells.push_back(p ? std::optional(p->bytes) : std::nullopt);
        }
        rows.push_back(std::move(row));
    }
    const std::uint64_t bidData = writeTableContext(node, columns, rows);
    message.addSubnode({nid, bidData, node.finishSubnodes()});
}

// An object value: the sub-node that holds the object, and the object's size.
std::vector<std::uint8_t> objectValue(std::uint32_t subnode, std::uint64_t size) {
    std::vector<std::uint8_t> value = le32(subnode);
    const auto sizeBytes = le32(clamp32(size));
    value.insert(value.end(), sizeBytes.begin(), sizeBytes.end());
    return value;
}

struct FileData {
    std::uint64_t size = 0;
    std::vector<std::uint8_t> bytes;  // a small file's bytes, for the heap
    std::uint32_t subnodeNid = 0;     // else the sub-node that holds them
};

// The bytes of an attachment file go straight into the file: in the heap when small, else in a
// sub-node written as it is read.
FileData attachFile(NodeBuilder& node, const FileSource& file) {
    std::ifstream in(file.path, std::ios::binary);
    if (!in)
        throw StoreError(StoreErrorCode::Io, "cannot open " + file.path.string());
    std::vector<std::uint8_t> chunk(kFileChunk);
    FileData out;
    std::optional<NdbWriter::ValueStream> stream;
    while (in) {
        in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        out.size += got;
        const auto piece = std::span(chunk).first(got);
        if (!stream && out.bytes.size() + got <= pst::kMaxHeapItem) {
            out.bytes.insert(out.bytes.end(), piece.begin(), piece.end());
            continue;
        }
        if (!stream) {
            stream.emplace(node.ndb().beginValue());
            stream->append(out.bytes);
            out.bytes.clear();
        }
        stream->append(piece);
    }
    if (in.bad())
        throw StoreError(StoreErrorCode::Io, "cannot read " + file.path.string());
    if (stream) {
        out.subnodeNid = node.nids().next(NidType::Ltp);
        node.addSubnode({out.subnodeNid, stream->finish(), 0});
    }
    return out;
}

WrittenMessage writeMessageNode(NdbWriter& ndb, NidAllocator& nids, NameRegistry& names,
                                const MapiMessage& message);

// One attachment as a sub-node of the message; returns its table row's properties.
std::vector<ContextProperty> writeAttachment(NodeBuilder& parent, NameRegistry& names,
                                             const Attachment& attachment, std::uint32_t nid) {
    NodeBuilder node(parent.ndb(), parent.nids());
    std::vector<ContextProperty> props = fixedProperties(attachment.props);
    std::uint64_t dataSize = 0;
    std::uint32_t streamedNid = 0;
    // Contents held in memory go to the file from the model's bytes: attachments can be large.
    const SharedBytes* inMemory = std::get_if<SharedBytes>(&attachment.data);
    const auto* method = attachment.props.getAs<std::int32_t>(PR_ATTACH_METHOD);
    if (inMemory && method && *method == ATTACH_OLE) {
        // An object's storage is a sub-node of the attachment, named by an object value, as
        // readers look for it.
        const std::uint32_t sub = parent.nids().next(NidType::Ltp);
        node.addSubnode({sub, parent.ndb().addValue(*inMemory, inMemory->owner()), 0});
        put(props, makeTag(kAttachDataId, PT_OBJECT), objectValue(sub, inMemory->size()));
        dataSize = inMemory->size();
        inMemory = nullptr;
    } else if (inMemory) {
        put(props, makeTag(kAttachDataId, PT_BINARY), {});
        dataSize = inMemory->size();
    } else if (const auto* file = std::get_if<FileSource>(&attachment.data)) {
        FileData data = attachFile(node, *file);
        dataSize = data.size;
        streamedNid = data.subnodeNid;
        put(props, makeTag(kAttachDataId, PT_BINARY), std::move(data.bytes));
    } else if (const auto* embedded = std::get_if<EmbeddedMessage>(&attachment.data)) {
        const std::uint32_t sub = parent.nids().next(NidType::NormalMessage);
        const WrittenMessage m =
            writeMessageNode(parent.ndb(), parent.nids(), names, embedded->message());
        node.addSubnode({sub, m.bidData, m.bidSub});
        put(props, makeTag(kAttachDataId, PT_OBJECT), objectValue(sub, m.size));
        dataSize = m.size;
    }
    if (!attachment.props.has(PR_ATTACH_SIZE))
        put(props, PR_ATTACH_SIZE,
            le32(clamp32(dataSize + sizeOf(props) + (inMemory ? inMemory->size() : 0))));

    std::vector<pst::PropertyToWrite> out;
    for (const auto& p : props) {
        if (streamedNid && p.id == kAttachDataId) {
            pst::ValueToWrite v;
            v.subnodeNid = streamedNid;
            out.push_back({p.id, p.type, v});
            continue;
        }
        if (inMemory && p.id == kAttachDataId) {
            // Read where they lie, on the output's thread: no copy on this one.
            out.push_back({p.id, p.type, node.storedCell(p.type, *inMemory, inMemory->owner())});
            continue;
        }
        out.push_back({p.id, node.storedType(p.type), node.storedCell(p.type, p.bytes)});
    }
    const std::uint64_t bidData =
        node.writeHeap(pst::encodePropertyContext(parent.ndb().layout(), out));
    parent.addSubnode({nid, bidData, node.finishSubnodes()});
    std::erase_if(props, [](const auto& p) { return p.id == kAttachDataId; });
    return props;
}

WrittenMessage writeMessageNode(NdbWriter& ndb, NidAllocator& nids, NameRegistry& names,
                                const MapiMessage& message) {
    NodeBuilder node(ndb, nids);
    WrittenMessage out;
    std::vector<ContextProperty> props = fixedProperties(message.props);
    for (const auto& e : message.named.entries())
        props.push_back({names.idFor(e.key), e.type, pstValueBytes(e.value, e.type)});

    std::vector<std::vector<ContextProperty>> recipients;
    std::vector<std::uint32_t> recipientIds;
    for (std::size_t i = 0; i < message.recipients.size(); ++i) {
        const PropertyMap& row = message.recipients[i];
        recipients.push_back(fixedProperties(row));
        const auto* rowId = row.getAs<std::int32_t>(PR_ROWID);
        recipientIds.push_back(rowId ? static_cast<std::uint32_t>(*rowId)
                                     : static_cast<std::uint32_t>(i));
    }
    // Every message has a recipient table, even an empty one, as Outlook's have.
    writeObjectTable(node, kRecipientTableNid, TableKind::Recipients, recipients, recipientIds);

    std::uint64_t attachBytes = 0;
    if (!message.attachments.empty()) {
        std::vector<std::vector<ContextProperty>> rows;
        std::vector<std::uint32_t> ids;
        for (const auto& attachment : message.attachments) {
            const std::uint32_t nid = nids.next(NidType::Attachment);
            rows.push_back(writeAttachment(node, names, attachment, nid));
            ids.push_back(nid);
            if (const auto* size = findProp(rows.back(), PR_ATTACH_SIZE);
                size && size->bytes.size() == 4)
                attachBytes += std::uint32_t{size->bytes[0]} | std::uint32_t{size->bytes[1]} << 8 |
                               std::uint32_t{size->bytes[2]} << 16 |
                               std::uint32_t{size->bytes[3]} << 24;
        }
        writeObjectTable(node, kAttachmentTableNid, TableKind::Attachments, rows, ids);
    }

    const auto* flags = message.props.getAs<std::int32_t>(PR_MESSAGE_FLAGS);
    std::int32_t flagValue = flags ? *flags : MSGFLAG_READ;
    if (!message.attachments.empty())
        flagValue |= MSGFLAG_HASATTACH;
    if (node.ndb().layout().isAnsi() && !findProp(props, PR_MESSAGE_CODEPAGE))
        put(props, PR_MESSAGE_CODEPAGE, le32(kAnsiStoreCodePage));
    put(props, PR_MESSAGE_FLAGS, le32(static_cast<std::uint32_t>(flagValue)));
    put(props, PR_HASATTACH, {static_cast<std::uint8_t>(message.attachments.empty() ? 0 : 1)});
    out.size = clamp32(sizeOf(props) + attachBytes + 8);
    put(props, PR_MESSAGE_SIZE, le32(out.size));

    out.bidData = writePropertyContext(node, props);
    out.bidSub = node.finishSubnodes();
    out.properties = std::move(props);
    return out;
}

}  // namespace

WrittenMessage writeMessage(NdbWriter& ndb, NidAllocator& nids, NameRegistry& names,
                            const MapiMessage& message) {
    return writeMessageNode(ndb, nids, names, message);
}

TableRow contentsRow(const WrittenMessage& message, std::uint32_t nid,
                     std::span<const pst::ColumnToWrite> columns) {
    TableRow row;
    row.rowId = nid;
    for (const auto& c : columns) {
        const ContextProperty* p = findProp(message.properties, makeTag(c.id, c.type));
        row.cells.push_back(p ? std::optional(p->bytes) : std::nullopt);
    }
    return row;
}

}  // namespace velmarq::store
