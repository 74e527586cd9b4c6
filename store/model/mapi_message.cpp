#include "store/model/mapi_message.h"

#include <fstream>
#include <iterator>

namespace velmarq::store {

EmbeddedMessage::EmbeddedMessage(const MapiMessage& message)
    : message_(std::make_unique<MapiMessage>(message)) {}
EmbeddedMessage::EmbeddedMessage(const EmbeddedMessage& other)
    : message_(std::make_unique<MapiMessage>(*other.message_)) {}
EmbeddedMessage::EmbeddedMessage(EmbeddedMessage&&) noexcept = default;
EmbeddedMessage& EmbeddedMessage::operator=(const EmbeddedMessage& other) {
    if (this != &other)
        message_ = std::make_unique<MapiMessage>(*other.message_);
    return *this;
}
EmbeddedMessage& EmbeddedMessage::operator=(EmbeddedMessage&&) noexcept = default;
EmbeddedMessage::~EmbeddedMessage() = default;

bool EmbeddedMessage::operator==(const EmbeddedMessage& other) const {
    return *message_ == *other.message_;
}

Bytes readAttachmentBytes(const Attachment& attachment) {
    if (const auto* bytes = std::get_if<SharedBytes>(&attachment.data))
        return Bytes(bytes->begin(), bytes->end());
    const auto* file = std::get_if<FileSource>(&attachment.data);
    if (file == nullptr)
        return {};
    std::ifstream in(file->path, std::ios::binary);
    if (!in)
        throw StoreError(StoreErrorCode::Io, "cannot open " + file->path.string());
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw StoreError(StoreErrorCode::Io, "cannot read " + file->path.string());
    return data;
}

}  // namespace velmarq::store
