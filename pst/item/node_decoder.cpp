#include "pst/item/node_decoder.h"
#include "pst/ndb/node_id.h"

#include <optional>
#include <set>
#include <vector>

#include "pst/item/property_dispatch.h"
#include "pst/ltp/node_data.h"
#include "pst/ltp/property_types.h"
#include "pst/ltp/subnode_list.h"

namespace velmarq::pst {

namespace {

constexpr std::uint32_t kRecipientTableNid = 0x692;
constexpr std::uint32_t kAttachmentTableNid = 0x671;
constexpr std::uint16_t kAttachDataObject = 0x3701;
constexpr std::uint16_t kAttachMethod = 0x3705;
constexpr std::uint32_t kAttachEmbeddedMessage = 5;
// Messages embedded in one item, all levels together: a damaged file cannot multiply the work.
constexpr std::size_t kMaxEmbeddedPerItem = 256;

class Decoder {
  public:
    Decoder(BlockReader& reader, const ItemDecodeSettings& settings)
        : reader_(reader), settings_(settings), objectOptions_(settings.options) {
        if (!settings.profile.honoursSkipAttachmentData())
            objectOptions_.skipAttachmentData = false;
        contextOptions_ = settings.options;
        contextOptions_.skipAttachmentData = false;
    }

    // The top-level context, or an embedded message's: nothing is left unread there.
    Expected<NodeProperties> readItemContext(BlockHandle block, const SubnodeList& subs) {
        return read(block, subs, SubnodeList::kTopLevel, contextOptions_);
    }

    void decodeMessage(const NodeProperties& context, const SubnodeList& subs, bool associated,
                       std::uint32_t depth, DecodedItem& item) {
        const PropertyRow& row = context.rows.front();
        noteStats(item.notes, context.stats);
        item.notes.propertiesIncomplete |= LostValues(context.stats);
        noteSubnodes(item.notes, subs);
        const ParseSettings settings{settings_.profile, associated,
                                     ItemTextContext(row, settings_.converter)};
        ParsePropertyContext(row, item, nullptr, settings);
        readRecipients(subs, settings.text, item);
        readAttachments(subs, settings, depth, item);
    }

    void markVisited(BlockHandle block) { visited_.insert(block); }

  private:
    Expected<NodeProperties> read(BlockHandle block, const SubnodeList& subs, std::uint32_t scope,
                                  const DecodeOptions& options) {
        if (settings_.profile.readsSingleBlockFirst()) {
            auto single = ReadHeapOnNode(reader_, block, subs, options, scope);
            if (single && !single->rows.empty())
                return single;
        }
        return ReadNodeData(reader_, block, subs, options, scope);
    }

    // The entry of a sub-node of this message itself; one met only inside another sub-node's
    // tree (an embedded message's table) is not this message's.
    static std::optional<std::uint32_t> ownEntry(const SubnodeList& subs, std::uint32_t nid) {
        const auto found = subs.find(nid);
        if (!found || found->fallback)
            return std::nullopt;
        return found->index;
    }

    // Pages, records or heap values of the context that could not be read, and values whose
    // listed sub-node could not be read. A value whose sub-node is not listed is left out of
    // this: sample files that other readers take as sound hold such values.
    static bool LostValues(const DecodeStats& stats) {
        return stats.partial || stats.droppedCells > 0 || stats.unreadableSubnodes > 0;
    }

    static void noteStats(ItemDecodeNotes& notes, const DecodeStats& stats) {
        notes.partial |= LostValues(stats) || stats.missingSubnodes > 0 || stats.rowIndexUnreadable;
    }

    static void noteSubnodes(ItemDecodeNotes& notes, const SubnodeList& subs) {
        const SubnodeListStats& s = subs.stats();
        const bool lost =
            s.unreadableBlocks > 0 || s.damagedBlocks > 0 || s.cyclesCut > 0 || s.entriesCut;
        notes.subnodesUnreadable |= lost;
        notes.partial |= lost;
    }

    Expected<NodeProperties> readTable(const SubnodeList& subs, std::uint32_t entry) {
        auto table = read(subs[entry].dataBlock, subs, entry, contextOptions_);
        if (table && table->kind != ContextKind::Table)
            return ParseError{ErrorCode::NodeNotAnItem, 0, subs[entry].nid, 0};
        return table;
    }

    static bool isEmpty(const RecipientRecord& r) {
        return !r.pszAddressType && !r.pszDisplayName && r.nRecipientType == 0 &&
               !r.pszEmailAddress && !r.pszSmtpAddress && !r.pszTransmittableDisplayName;
    }

    // Read whenever the table is there, whatever else the message lost.
    void readRecipients(const SubnodeList& subs, const TextContext& text, DecodedItem& item) {
        const auto entry = ownEntry(subs, kRecipientTableNid);
        if (!entry)
            return;
        auto table = readTable(subs, *entry);
        if (!table) {
            item.notes.recipientTableUnreadable = true;
            item.notes.partial = true;
            return;
        }
        noteStats(item.notes, table->stats);
        for (const PropertyRow& row : table->rows) {
            RecipientRecord recipient;
            ParseRecipientRow(row, recipient, text);
            // The writer adds To and Cc recipients by hand only when the last of each is whole.
            const bool whole = recipient.pszAddressType && recipient.pszDisplayName &&
                               (recipient.pszEmailAddress || recipient.pszSmtpAddress);
            if (recipient.nRecipientType == 1)
                item.bToRecipientComplete = whole;
            else if (recipient.nRecipientType == 2)
                item.bCcRecipientComplete = whole;
            // A row without any of the columns would become a blank recipient.
            if (!isEmpty(recipient))
                item.pRecipients.push_back(std::move(recipient));
        }
    }

    void readAttachments(const SubnodeList& subs, const ParseSettings& settings,
                         std::uint32_t depth, DecodedItem& item) {
        const auto entry = ownEntry(subs, kAttachmentTableNid);
        if (!entry)
            return;
        auto table = readTable(subs, *entry);
        if (!table) {
            // The item stays, without attachments: its other properties are still worth having.
            item.notes.attachmentTableUnreadable = true;
            item.notes.partial = true;
            return;
        }
        noteStats(item.notes, table->stats);
        item.pAttachments.clear();
        for (const PropertyRow& row : table->rows) {
            AttachmentRecord attachment;
            ParsePropertyContext(row, item, &attachment, settings);
            if (attachment.nRowId == 0)
                attachment.nRowId = row.rowId;
            item.pAttachments.push_back(std::move(attachment));
        }
        for (AttachmentRecord& attachment : item.pAttachments)
            readAttachmentObject(subs, settings, depth, attachment, item);
    }

    void readAttachmentObject(const SubnodeList& subs, const ParseSettings& settings,
                              std::uint32_t depth, AttachmentRecord& attachment,
                              DecodedItem& item) {
        const auto entry = attachment.nRowId ? ownEntry(subs, attachment.nRowId) : std::nullopt;
        auto object = entry ? read(subs[*entry].dataBlock, subs, *entry, objectOptions_)
                            : Expected<NodeProperties>(
                                  ParseError{ErrorCode::SubnodeMissing, 0, attachment.nRowId, 0});
        // Content past the budget: the object again without it, the content then read apart.
        bool large = false;
        if (!object && object.error().code == ErrorCode::NodeWorkCapExceeded &&
            !settings_.largeContentFolder.empty() && !objectOptions_.skipAttachmentData) {
            DecodeOptions unread = objectOptions_;
            unread.skipAttachmentData = true;
            object = read(subs[*entry].dataBlock, subs, *entry, unread);
            large = true;
        }
        if (!object || object->kind != ContextKind::Property || object->rows.empty()) {
            // What the table row gave stays; the content is missing.
            ++item.notes.unreadableAttachmentObjects;
            item.notes.partial = true;
            attachment.bDataUnreadable = !attachment.pbData;
            return;
        }
        noteStats(item.notes, object->stats);
        attachment.bReadInPart = LostValues(object->stats);
        // The row is this decode's own: the content moves out of it.
        PropertyRow& row = object->rows.front();
        ParsePropertyContextTaking(row, item, &attachment, settings);
        if (large && attachment.bDataNotRead)
            readLargeContent(subs, *entry, row, attachment, item);

        const PropertyCell* data = row.find(kAttachDataObject);
        if (!data || data->type != PT_OBJECT)
            return;
        const PropertyCell* method = row.find(kAttachMethod);
        const bool isMessage = method && method->state == ValueState::Present &&
                               method->value.size() >= 4 &&
                               method->value[0] == kAttachEmbeddedMessage;
        if (isMessage || !method) {
            if (data->object && data->object->entry)
                decodeEmbedded(subs, *data->object->entry, depth, isMessage, attachment, item);
            if (isMessage || attachment.bEmbedded)
                return;
        }
        readObjectStorage(subs, *data, attachment, item);
    }

    // An object that is not a message (an OLE object): its bytes are the whole data of the
    // sub-node the value names, and they must be all there, or none are kept.
    void readObjectStorage(const SubnodeList& subs, const PropertyCell& data,
                           AttachmentRecord& attachment, DecodedItem& item) {
        attachment.bObject = true;
        attachment.pbData.reset();
        attachment.cbData = 0;
        if (objectOptions_.skipAttachmentData) {
            attachment.bDataNotRead = true;
            return;
        }
        std::optional<std::vector<std::uint8_t>> bytes;
        if (data.object && data.state == ValueState::Present) {
            if (data.object->viaBlockId)
                bytes = data.value;
            else if (data.object->entry)
                bytes = subnodeBytes(subs[*data.object->entry].dataBlock);
        }
        // ulSize 0 says nothing; any other size must be the size read.
        if (!bytes || (data.object->size != 0 && data.object->size != bytes->size())) {
            attachment.bDataUnreadable = true;
            ++item.notes.unreadableAttachmentObjects;
            item.notes.partial = true;
            return;
        }
        attachment.cbData = static_cast<std::uint32_t>(bytes->size());
        attachment.pbData = RawValue(*bytes);
    }

    // Content left in its sub-node for its size: read block by block into a file of its own.
    void readLargeContent(const SubnodeList& subs, std::uint32_t scope, const PropertyRow& row,
                          AttachmentRecord& attachment, DecodedItem& item) {
        const PropertyCell* cell = row.find(kAttachDataObject);
        const auto found = cell ? subs.find(cell->stored, scope) : std::nullopt;
        std::shared_ptr<ContentFile> file =
            found ? ContentFile::Create(settings_.largeContentFolder, settings_.largeContentName)
                  : nullptr;
        const bool whole = file &&
                           StreamSubnodeData(reader_, subs[found->index].dataBlock,
                                             [&](std::span<const std::uint8_t> piece) {
                                                 return file->append(piece);
                                             }) &&
                           file->finish() && file->size() <= UINT32_MAX;
        attachment.bDataNotRead = false;
        if (!whole) {
            attachment.bDataUnreadable = true;
            ++item.notes.unreadableAttachmentObjects;
            item.notes.partial = true;
            return;
        }
        attachment.cbData = static_cast<std::uint32_t>(file->size());
        attachment.pContentFile = std::move(file);
    }

    std::optional<std::vector<std::uint8_t>> subnodeBytes(BlockHandle block) {
        WorkBudget budget(objectOptions_.maxBytesPerNode);
        auto value = ReadSubnodeData(reader_, block, 0, budget);
        if (!value || value->partial || !value->bytes)
            return std::nullopt;
        return std::move(*value->bytes);
    }

    void decodeEmbedded(const SubnodeList& subs, std::uint32_t entry, std::uint32_t depth,
                        bool isMessage, AttachmentRecord& attachment, DecodedItem& parent) {
        const BlockHandle block = subs[entry].dataBlock;
        attachment.bEmbedded = isMessage;
        if (depth + 1 > settings_.maxEmbeddedDepth || visited_.count(block) ||
            visited_.size() > kMaxEmbeddedPerItem) {
            // Deeper than any real mail nests, or a message that contains itself.
            attachment.bEmbedded = true;
            ++parent.notes.embeddedNotDecoded;
            parent.notes.partial = true;
            return;
        }
        // The embedded message's sub-nodes are its own: ids it shares with its ancestors must
        // not resolve to theirs.
        const SubnodeList own = subs.subtree(entry);
        auto context = readItemContext(block, own);
        if (!context || context->kind != ContextKind::Property || context->rows.empty()) {
            if (isMessage) {
                ++parent.notes.embeddedNotDecoded;
                parent.notes.partial = true;
            }
            return;
        }
        visited_.insert(block);
        auto embedded = std::make_unique<DecodedItem>();
        decodeMessage(*context, own, false, depth + 1, *embedded);
        parent.notes.partial |= embedded->notes.partial;
        attachment.bEmbedded = true;
        attachment.pEmbeddedMessage = std::move(embedded);
    }

    BlockReader& reader_;
    const ItemDecodeSettings& settings_;
    DecodeOptions objectOptions_;    // attachment objects: contents left unread on request
    DecodeOptions contextOptions_;   // contexts and tables: everything read
    std::set<BlockHandle> visited_;  // the context blocks of this item and its embedded messages
};

}  // namespace

Expected<DecodedItem> DecodeTreeNode(BlockReader& reader, const NodeRecord& node,
                                     const ItemDecodeSettings& settings) {
    if (node.dataBlock == kNoBlock)
        return ParseError{ErrorCode::NodeDataMissing, 0, node.nid, 0};
    SubnodeList subs;
    bool subnodesLost = node.subnodeBlockLost;
    if (node.subnodeBlock != kNoBlock) {
        auto list = ReadSubnodeList(reader, node.subnodeBlock);
        if (list)
            subs = std::move(*list);
        else
            subnodesLost = true;
    }
    Decoder decoder(reader, settings);
    auto context = decoder.readItemContext(node.dataBlock, subs);
    if (!context)
        return context.error();
    if (context->kind != ContextKind::Property || context->rows.empty())
        return ParseError{ErrorCode::NodeNotAnItem, 0, node.nid, 0};
    DecodedItem item;
    item.notes.partial = subnodesLost;
    item.notes.subnodesUnreadable = subnodesLost;
    decoder.markVisited(node.dataBlock);
    const bool associated = nidType(node.nid) == NidType::AssocMessage;
    decoder.decodeMessage(*context, subs, associated, 0, item);
    // A folder is known by its id's type: one whose context lacks the counts is a folder still.
    const NidType type = nidType(node.nid);
    if (!item.pStoreFolder && (type == NidType::NormalFolder || type == NidType::SearchFolder))
        item.pStoreFolder = std::make_unique<StoreFolderRecord>();
    return item;
}

}  // namespace velmarq::pst
