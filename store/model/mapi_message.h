// The in-memory message that every back-end serializes (PST, MSG, EML, RTF/HTML): fixed-tag
// properties, named properties by key, recipient rows and attachments.
#pragma once

#include <filesystem>
#include <memory>
#include <variant>
#include <vector>

#include "store/model/named_prop.h"
#include "store/model/property_map.h"
#include "store/model/shared_bytes.h"

namespace velmarq::store {

using NamedPropertyMap = PropertyTable<NamedPropKey>;

struct MapiMessage;

// A message inside an attachment. Holds its own copy: copying the holder copies the message.
class EmbeddedMessage {
  public:
    explicit EmbeddedMessage(const MapiMessage& message);
    EmbeddedMessage(const EmbeddedMessage& other);
    EmbeddedMessage(EmbeddedMessage&&) noexcept;
    EmbeddedMessage& operator=(const EmbeddedMessage& other);
    EmbeddedMessage& operator=(EmbeddedMessage&&) noexcept;
    ~EmbeddedMessage();

    const MapiMessage& message() const { return *message_; }
    MapiMessage& message() { return *message_; }
    bool operator==(const EmbeddedMessage& other) const;

  private:
    std::unique_ptr<MapiMessage> message_;
};

// Attachment content that stays in a file until a back-end serializes the attachment.
struct FileSource {
    std::filesystem::path path;
    bool operator==(const FileSource&) const = default;
};

using AttachmentData = std::variant<std::monostate, SharedBytes, FileSource, EmbeddedMessage>;

struct Attachment {
    PropertyMap props;
    AttachmentData data;
    bool operator==(const Attachment&) const = default;
};

struct MapiMessage {
    PropertyMap props;
    NamedPropertyMap named;
    std::vector<PropertyMap> recipients;
    std::vector<Attachment> attachments;
    bool operator==(const MapiMessage&) const = default;
};

// The bytes of an attachment by value: its bytes, or its file read now. Empty for an embedded
// message or no data. Throws StoreError (Io) when the file cannot be read.
Bytes readAttachmentBytes(const Attachment& attachment);

}  // namespace velmarq::store
