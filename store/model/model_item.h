// The item of the object model over a MapiMessage: fields, typed properties, class fields,
// recipients and attachments act on the message by the tables of item_properties.h and
// class_fields.h. Storing it (save, remove, entry id, save-as) is left to the back-end.
#pragma once

#include <array>
#include <optional>

#include "store/model/class_fields.h"
#include "store/model/mail_item.h"
#include "store/model/model_attachments.h"
#include "store/model/named_prop.h"

namespace velmarq::store {

class ModelItem : public IMailItem {
  public:
    // names: the registry of the item's store or file, which outlives the item.
    ModelItem(NameRegistry& names, MapiMessage message);
    ModelItem(const ModelItem&) = delete;
    ModelItem& operator=(const ModelItem&) = delete;

    void setField(PropTag tag, const PropValue& value) override;
    std::optional<PropValue> field(PropTag tag) const override;
    PropTag namedPropertyTag(const NamedPropKey& key) override;
    void set(ItemProperty property, const PropValue& value) override;
    std::optional<PropValue> get(ItemProperty property) const override;
    void setClassField(std::uint32_t field, const PropValue& value) override;
    void setClassField(ItemClassKind kind, std::uint32_t field, const PropValue& value) override;
    void setContactPicture(SharedBytes picture, std::string_view attachmentName) override;
    void addDistListMember(std::string_view name, std::string_view address,
                           std::string_view addressType) override;
    IAttachments& attachments() override { return attachments_; }
    IRecipients& recipients() override { return recipients_; }
    const MapiMessage& message() const override { return message_; }

    // The recipients' add: the row, then the display lists.
    void addRecipient(const Recipient& recipient);

  private:
    void apply(const ItemPropertyRow& row, const PropValue& value);
    void writeHtml();
    void refreshDisplayLists();
    void requireClass(ItemClassKind kind, const char* what) const;
    void putClassField(ItemClassKind kind, std::uint32_t field, const PropValue& value);
    const NamedPropKey& namedKey(PropTag tag) const;

    NameRegistry& names_;
    MapiMessage message_;
    std::optional<std::string> htmlText_;                   // the HTML body as put, before encoding
    std::optional<std::int32_t> requestedCodePage_;         // InternetCodepage as put
    std::array<std::optional<std::string>, 3> displayPut_;  // To, CC, BCC as put
    ModelAttachments attachments_{message_};
    ModelRecipients recipients_{*this};
};

}  // namespace velmarq::store
