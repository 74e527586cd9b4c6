#include "store/model/model_attachments.h"

#include <limits>

#include "store/model/mime_types.h"
#include "store/model/model_item.h"
#include "store/model/prop_tags.h"

namespace velmarq::store {

void ModelAttachment::setField(PropTag tag, const PropValue& value) {
    message_.attachments.at(index_).props.set(tag, value);
}

std::optional<PropValue> ModelAttachment::field(PropTag tag) const {
    const PropValue* value = props().get(tag);
    return value ? std::optional<PropValue>(*value) : std::nullopt;
}

std::int32_t ModelAttachment::method() const {
    const auto* value = props().getAs<std::int32_t>(PR_ATTACH_METHOD);
    return value ? *value : 0;
}

std::string ModelAttachment::fileName() const {
    const std::string longName = props().text(PR_ATTACH_LONG_FILENAME);
    return longName.empty() ? props().text(PR_ATTACH_FILENAME) : longName;
}

IAttachment& ModelAttachments::append(std::int32_t method, std::string_view displayName,
                                      AttachmentData data) {
    Attachment attachment;
    attachment.props.set(PR_ATTACH_METHOD, method);
    attachment.props.set(PR_ATTACH_NUM, static_cast<std::int32_t>(message_.attachments.size()));
    // -1: not placed in the body; positions 1, 2 ... would put icons inside an RTF body.
    attachment.props.set(PR_RENDERING_POSITION, std::int32_t{-1});
    attachment.props.set(PR_DISPLAY_NAME, std::string(displayName));
    attachment.data = std::move(data);
    message_.attachments.push_back(std::move(attachment));
    return at(message_.attachments.size() - 1);
}

IAttachment& ModelAttachments::appendByValue(const std::string& name, AttachmentData data,
                                             std::uintmax_t size) {
    IAttachment& attachment = append(ATTACH_BY_VALUE, name, std::move(data));
    if (!name.empty()) {
        attachment.setField(PR_ATTACH_LONG_FILENAME, name);
        attachment.setField(PR_ATTACH_FILENAME, name);
    }
    const auto extension = std::filesystem::path(name).extension().string();
    if (!extension.empty())
        attachment.setField(PR_ATTACH_EXTENSION, extension);
    attachment.setField(PR_ATTACH_MIME_TAG, std::string(mimeTypeForFileName(name)));
    const auto limit = static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max());
    attachment.setField(PR_ATTACH_SIZE, static_cast<std::int32_t>(std::min(size, limit)));
    return attachment;
}

IAttachment& ModelAttachments::addFile(const std::filesystem::path& source,
                                       std::string_view displayName) {
    std::error_code error;
    const auto size = std::filesystem::file_size(source, error);
    if (error || !std::filesystem::is_regular_file(source, error))
        throw StoreError(StoreErrorCode::Io, "cannot attach " + source.string() + ": " +
                                                 (error ? error.message() : "not a file"));
    const std::string name =
        displayName.empty() ? source.filename().string() : std::string(displayName);
    return appendByValue(name, FileSource{source}, size);
}

IAttachment& ModelAttachments::addBytes(SharedBytes content, std::string_view displayName) {
    const std::size_t size = content.size();
    return appendByValue(std::string(displayName), std::move(content), size);
}

IAttachment& ModelAttachments::addEmbedded(const IMailItem& item, std::string_view displayName) {
    return append(ATTACH_EMBEDDED_MSG, displayName, EmbeddedMessage(item.message()));
}

IAttachment& ModelAttachments::at(std::size_t index) {
    if (index >= message_.attachments.size())
        throw StoreError(StoreErrorCode::NotFound, "no attachment " + std::to_string(index) +
                                                       " of " +
                                                       std::to_string(message_.attachments.size()));
    while (views_.size() <= index)
        views_.emplace_back(message_, views_.size());
    return views_[index];
}

void ModelRecipients::add(const Recipient& recipient) {
    item_.addRecipient(recipient);
}

std::size_t ModelRecipients::count() const {
    return item_.message().recipients.size();
}

}  // namespace velmarq::store
