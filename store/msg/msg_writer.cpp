/*
 * Turns one message into a compound file, with a storage for each recipient, attachment and
 * embedded message it writes. A storage's properties are first gathered in a PropertyStreams and
 * written with their header, and then its child storages are added. Embedded messages go back
 * through writeMessage on the same writer, so the whole tree shares one name registry and one
 * count of what was left out. The name map comes last because the walk fills the registry.
 * writeMsg finishes, syncs and commits the result, and saveMsgFile gives it a buffered temporary
 * file to write to.
 */
#include "store/msg/msg_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "store/model/prop_tags.h"
#include "store/model/store_error.h"
#include "store/msg/compound_copy.h"
#include "store/msg/compound_file.h"
#include "store/msg/msg_properties.h"
#include "store/pst/buffered_sink.h"
#include "store/pst/name_map_writer.h"
#include "store/pst/output_file.h"
#include "store/pst/write_error.h"

namespace velmarq::store {

namespace {

using msg::CompoundStorage;
using msg::PropertyStreams;

// The class id Outlook gives a message's storage.
constexpr Guid kMessageClassId{0x00020D0B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Used twice for one attachment: as the tag of its object entry and, through valueStreamName, as
// the name of the storage beside it, "__substg1.0_3701000D". The two must agree.
constexpr PropTag kAttachDataObject = 0x3701000D;
constexpr PropTag kStoreSupportMask = 0x340D0003;
constexpr std::int32_t kStoreUnicodeOk = 0x00040000;
constexpr std::uint32_t kNameIdBuckets = 0x1F;
// A bucket's number is added to this id, so bucket 3 becomes the stream "__substg1.0_10030102".
constexpr std::uint16_t kFirstBucketStream = 0x1000;

// Ids that tie an object to the store it came from; a file has none.
constexpr PropId kStoreTiedIds[] = {
    0x0E09,  // PidTagParentEntryId
    0x0FF9,  // PidTagRecordKey
    0x0FFA,  // PidTagStoreRecordKey
    0x0FFB,  // PidTagStoreEntryId
    0x0FFF,  // PidTagEntryId
    0x3416,  // PidTagStoreRecordKey as some stores name it
};

bool isStoreTied(PropId id) {
    return std::find(std::begin(kStoreTiedIds), std::end(kStoreTiedIds), id) !=
           std::end(kStoreTiedIds);
}

// Pads the index to eight upper-case hex digits: recipient 10 gets "__recip_version1.0_#0000000A".
// The longer prefix in use has 21 characters, so the name fits the buffer, and the caps on
// recipients and attachments keep the index within 32 bits.
std::string indexedName(const char* prefix, std::size_t index) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%08X", prefix, static_cast<unsigned>(index));
    return name;
}

// Decides the length of the header before the property entries: 32 bytes for the top message, 24
// for an embedded one, 8 for a recipient or attachment.
enum class ObjectKind { TopMessage, EmbeddedMessage, SubObject };

Bytes propertyHeader(ObjectKind kind, std::uint32_t recipients, std::uint32_t attachments) {
    Bytes header(8, 0);
    if (kind == ObjectKind::SubObject)
        return header;
    // Children are numbered from 0 without gaps, so the next free id equals the count: three
    // recipients take ids 0 to 2 and the next is 3.
    msg::appendLe32(header, recipients);   // next recipient id
    msg::appendLe32(header, attachments);  // next attachment id
    msg::appendLe32(header, recipients);
    msg::appendLe32(header, attachments);
    if (kind == ObjectKind::TopMessage)
        header.resize(header.size() + 8, 0);
    return header;
}

// The header must match the storage's kind, since the entries follow it directly and a reader
// finds the first one by the header's length.
void writeProperties(CompoundStorage& storage, const Bytes& header, const PropertyStreams& props) {
    Bytes stream = header;
    stream.insert(stream.end(), props.entries.begin(), props.entries.end());
    storage.writeStream("__properties_version1.0", stream);
    for (const auto& value : props.values) {
        // A non-empty path chooses the file as the source of the stream; the shared bytes are then
        // not looked at.
        if (value.file.empty())
            storage.writeStream(value.name, value.bytes.bytes());
        else
            storage.writeStreamFromFile(value.name, value.file);
    }
}

// The bytes of an OLE object's storage, kept as the attachment's object storage; null for any
// other attachment, and for an object whose bytes are no compound file (kept as bytes).
const SharedBytes* objectStorageOf(const Attachment& attachment) {
    // The result points into the attachment and is valid no longer than its data. The compound
    // file check comes last, so it runs just for OLE attachments that hold bytes.
    const auto* method = attachment.props.getAs<std::int32_t>(PR_ATTACH_METHOD);
    const auto* bytes = std::get_if<SharedBytes>(&attachment.data);
    return method && *method == ATTACH_OLE && bytes && msg::isCopyableCompoundFile(*bytes)
               ? bytes
               : nullptr;
}

// Serves one file: the names and counts gathered in one write would carry over into a second.
class MsgFileWriter {
  public:
    MsgLeftOut write(CompoundStorage& root, const MapiMessage& message) {
        root.setClassId(kMessageClassId);
        writeMessage(root, message, ObjectKind::TopMessage);
        // Must follow writeMessage, which gives out the ids of named properties at every depth; a
        // map built earlier would lack them.
        writeNameMap(root);
        return leftOut_;
    }

  private:
    void writeMessage(CompoundStorage& storage, const MapiMessage& message, ObjectKind kind) {
        PropertyStreams props;
        // A default is added just when the message has no class of its own, so that the tag does
        // not get two entries.
        if (!message.props.has(PR_MESSAGE_CLASS))
            msg::appendProperty(props, PR_MESSAGE_CLASS, std::string("IPM.Note"));
        bool hasMask = false;
        for (const auto& entry : message.props.entries()) {
            if (isStoreTied(entry.key))
                continue;
            hasMask = hasMask || entry.key == tagId(kStoreSupportMask);
            msg::appendProperty(props, makeTag(entry.key, entry.type), entry.value);
        }
        // Text is Unicode throughout, and the mask says so to readers that ask.
        if (!hasMask)
            msg::appendProperty(props, kStoreSupportMask, kStoreUnicodeOk);
        for (const auto& entry : message.named.entries()) {
            try {
                // The id is asked for before anything is appended, so a name that gets none leaves
                // no partial property in props.
                const PropId id = names_.idFor(entry.key);
                msg::appendProperty(props, makeTag(id, entry.type), entry.value);
            } catch (const StoreError& e) {
                // A full map costs the message this one property and the loop goes on, so each
                // further failure is counted too. Other errors end the write.
                if (e.code() != StoreErrorCode::NameMapFull)
                    throw;
                ++leftOut_.namedProperties;
            }
        }

        // The capped numbers go into the header as well as the loops below, so the header agrees
        // with the storages written. Of 3,000 recipients, 2,048 are written and 952 counted.
        const std::size_t recipients = std::min(message.recipients.size(), kMsgMaxRecipients);
        const std::size_t attachments = std::min(message.attachments.size(), kMsgMaxAttachments);
        // Added to, not assigned, because embedded messages count into the same totals.
        leftOut_.recipients += message.recipients.size() - recipients;
        leftOut_.attachments += message.attachments.size() - attachments;
        writeProperties(storage,
                        propertyHeader(kind, static_cast<std::uint32_t>(recipients),
                                       static_cast<std::uint32_t>(attachments)),
                        props);

        for (std::size_t i = 0; i < recipients; ++i)
            writeRecipient(storage, message.recipients[i], i);
        for (std::size_t i = 0; i < attachments; ++i)
            writeAttachment(storage, message.attachments[i], i);
    }

    void writeRecipient(CompoundStorage& parent, const PropertyMap& recipient, std::size_t index) {
        auto storage = parent.addStorage(indexedName("__recip_version1.0_#", index));
        PropertyStreams props;
        // The position stands in as row id when the recipient brings none.
        if (!recipient.has(PR_ROWID))
            msg::appendProperty(props, PR_ROWID, static_cast<std::int32_t>(index));
        // Recipient properties are taken over without the store-tied filter used for messages and
        // attachments.
        for (const auto& entry : recipient.entries())
            msg::appendProperty(props, makeTag(entry.key, entry.type), entry.value);
        writeProperties(*storage, propertyHeader(ObjectKind::SubObject, 0, 0), props);
    }

    // Works in two steps around writeProperties: first the entries, with a content entry chosen by
    // the kind of data, then the storage that an object entry refers to. Data that is neither a
    // message, a file nor bytes gets no content entry.
    void writeAttachment(CompoundStorage& parent, const Attachment& attachment, std::size_t index) {
        auto storage = parent.addStorage(indexedName("__attach_version1.0_#", index));
        const auto* embedded = std::get_if<EmbeddedMessage>(&attachment.data);
        const SharedBytes* object = objectStorageOf(attachment);
        PropertyStreams props;
        if (!attachment.props.has(PR_ATTACH_NUM))
            msg::appendProperty(props, PR_ATTACH_NUM, static_cast<std::int32_t>(index));
        // An embedded message has its method set here and its own value skipped below, which
        // avoids a second entry. Other attachments keep their method, or count as attached by
        // value if they have none.
        if (embedded != nullptr)
            msg::appendProperty(props, PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
        else if (!attachment.props.has(PR_ATTACH_METHOD))
            msg::appendProperty(props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
        for (const auto& entry : attachment.props.entries()) {
            const PropId id = entry.key;
            // The content comes from the attachment's data, the method from its kind.
            if (isStoreTied(id) || id == tagId(PR_ATTACH_DATA_BIN) ||
                (embedded != nullptr && id == tagId(PR_ATTACH_METHOD)))
                continue;
            msg::appendProperty(props, makeTag(id, entry.type), entry.value);
        }
        if (embedded != nullptr || object != nullptr) {
            msg::appendObjectEntry(props, kAttachDataObject);
        } else if (const auto* file = std::get_if<FileSource>(&attachment.data)) {
            // Copied into its stream in pieces when the stream is written: never held whole.
            std::error_code ec;
            // The entry records the size, so it is needed before the content is read. The error
            // code overload lets a failure be reported as a StoreError naming the source file.
            const std::uintmax_t size = std::filesystem::file_size(file->path, ec);
            if (ec)
                throw StoreError(StoreErrorCode::Io, "cannot read " + file->path.string());
            msg::appendFileProperty(props, PR_ATTACH_DATA_BIN, file->path, size);
        } else if (const auto* bytes = std::get_if<SharedBytes>(&attachment.data)) {
            msg::appendSharedProperty(props, PR_ATTACH_DATA_BIN, *bytes);
        }
        writeProperties(*storage, propertyHeader(ObjectKind::SubObject, 0, 0), props);
        // The same test as for the object entry above: each object entry needs its storage here
        // under the matching name.
        if (embedded != nullptr) {
            auto inner = storage->addStorage(msg::valueStreamName(kAttachDataObject));
            inner->setClassId(kMessageClassId);
            // Recurses for as many levels as messages are nested. The inner message gets the
            // shorter header and no name map of its own.
            writeMessage(*inner, embedded->message(), ObjectKind::EmbeddedMessage);
        } else if (object != nullptr) {
            msg::copyCompoundFile(*storage, msg::valueStreamName(kAttachDataObject), *object);
        }
    }

    // Only at the top: the map serves the message and everything embedded in it.
    void writeNameMap(CompoundStorage& root) {
        // Reads the registry as it stands, so no id may be given out after this.
        const NameMapStreams streams = buildNameMapStreams(names_, kNameIdBuckets);
        auto storage = root.addStorage("__nameid_version1.0");
        storage->writeStream(msg::valueStreamName(0x00020102), streams.guids);
        storage->writeStream(msg::valueStreamName(0x00030102), streams.entries);
        storage->writeStream(msg::valueStreamName(0x00040102), streams.strings);
        for (const auto& [bucket, bytes] : streams.buckets)
            storage->writeStream(msg::valueStreamName(makeTag(
                                     static_cast<PropId>(kFirstBucketStream + bucket), PT_BINARY)),
                                 bytes);
    }

    // Shared by the top message and the embedded ones, whose property ids all refer to the single
    // map at the root.
    NameRegistry names_;
    MsgLeftOut leftOut_;
};

// The failure as this layer reports it: the sink's own errors are failures of the output file.
[[noreturn]] void rethrowAsStoreError(const std::exception_ptr& failure) {
    // Throws the stored exception again to sort it by type. One that matches neither handler, such
    // as a StoreError from writeAttachment, passes through unchanged.
    try {
        std::rethrow_exception(failure);
    } catch (const PstWriteError& e) {
        throw StoreError(StoreErrorCode::OutputFile, e.what(), e.errorNumber(), e.file());
    } catch (const std::bad_alloc&) {
        throw StoreError(StoreErrorCode::Io, "out of memory while writing an MSG file");
    }
}

}  // namespace

MsgLeftOut writeMsg(const MapiMessage& message, OutputSink& sink) {
    try {
        msg::CompoundFile file(sink);
        const MsgLeftOut leftOut = MsgFileWriter().write(file.root(), message);
        // The order matters: the compound file is completed first, then flushed, and committed
        // last, so a failure in an earlier step leads to discard and not to a committed partial
        // file.
        file.finish();
        sink.sync();
        sink.commit();
        return leftOut;
    } catch (...) {
        // Reached for any exception from the block above, a failed sync or commit included. The
        // sink is discarded before the error is translated and thrown on.
        sink.discard();
        rethrowAsStoreError(std::current_exception());
    }
}

MsgLeftOut saveMsgFile(const MapiMessage& message, const std::filesystem::path& path,
                       const OutputWrapper& wrap) {
    std::unique_ptr<OutputSink> sink;
    try {
        // This happens before writeMsg and its translation of errors, so a failure to create the
        // file is converted here.
        sink = std::make_unique<TemporaryOutputFile>(path);
    } catch (const PstWriteError& e) {
        throw StoreError(StoreErrorCode::OutputFile, e.what(), e.errorNumber(), e.file());
    }
    // The compound file is written a sector or a stream at a time: gathered into large writes
    // below whatever wraps the file.
    sink = std::make_unique<BufferedSink>(std::move(sink));
    // The wrapper takes over the buffered sink and returns the one to write to. With an empty
    // wrapper the buffered sink is used directly.
    if (wrap)
        sink = wrap(std::move(sink));
    try {
        return writeMsg(message, *sink);
    } catch (const StoreError& e) {
        throw e.ofFile(path);
    }
}

}  // namespace velmarq::store
