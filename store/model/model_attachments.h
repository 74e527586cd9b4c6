// Attachments and recipients of a ModelItem: they act on the item's message directly.
#pragma once

#include <deque>

#include "store/model/mail_item.h"

namespace velmarq::store {

class ModelItem;

class ModelAttachment : public IAttachment {
  public:
    ModelAttachment(MapiMessage& message, std::size_t index) : message_(message), index_(index) {}
    void setField(PropTag tag, const PropValue& value) override;
    std::optional<PropValue> field(PropTag tag) const override;
    void save() override {}
    std::int32_t method() const override;
    std::string fileName() const override;

  private:
    const PropertyMap& props() const { return message_.attachments.at(index_).props; }

    MapiMessage& message_;
    std::size_t index_;
};

class ModelAttachments : public IAttachments {
  public:
    explicit ModelAttachments(MapiMessage& message) : message_(message) {}
    IAttachment& addFile(const std::filesystem::path& source,
                         std::string_view displayName) override;
    IAttachment& addBytes(SharedBytes content, std::string_view displayName) override;
    IAttachment& addEmbedded(const IMailItem& item, std::string_view displayName) override;
    std::size_t count() const override { return message_.attachments.size(); }
    IAttachment& at(std::size_t index) override;

  private:
    IAttachment& append(std::int32_t method, std::string_view displayName, AttachmentData data);
    // An attachment by value, named after displayName, of size bytes.
    IAttachment& appendByValue(const std::string& name, AttachmentData data, std::uintmax_t size);

    MapiMessage& message_;
    std::deque<ModelAttachment> views_;  // one per attachment, made when first asked
};

class ModelRecipients : public IRecipients {
  public:
    explicit ModelRecipients(ModelItem& item) : item_(item) {}
    void add(const Recipient& recipient) override;
    std::size_t count() const override;

  private:
    ModelItem& item_;
};

}  // namespace velmarq::store
