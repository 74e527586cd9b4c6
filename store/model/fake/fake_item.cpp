#include "store/model/fake/fake_item.h"

#include "store/model/prop_tags.h"

namespace velmarq::store::fake {
namespace {

std::string typeText(RecipientType type) {
    return std::to_string(static_cast<int>(type));
}

}  // namespace

// Attachments.

void FakeAttachment::setField(PropTag tag, const PropValue& value) {
    session_.note(label_, "attachment.setField", {tagText(tag), describeValue(value)});
    inner_.setField(tag, value);
}

std::optional<PropValue> FakeAttachment::field(PropTag tag) const {
    session_.note(label_, "attachment.field", {tagText(tag)});
    return inner_.field(tag);
}

void FakeAttachment::save() {
    session_.note(label_, "attachment.save", {});
    inner_.save();
}

std::int32_t FakeAttachment::method() const {
    session_.note(label_, "attachment.method", {});
    return inner_.method();
}

std::string FakeAttachment::fileName() const {
    session_.note(label_, "attachment.fileName", {});
    return inner_.fileName();
}

IAttachment& FakeAttachments::wrap(std::size_t index) {
    inner_.at(index);  // NotFound past the end
    while (views_.size() <= index)
        views_.emplace_back(item_.session(),
                            item_.label() + " attachment " + std::to_string(views_.size()),
                            inner_.at(views_.size()));
    return views_[index];
}

IAttachment& FakeAttachments::addFile(const std::filesystem::path& source,
                                      std::string_view displayName) {
    item_.note("attachments.addFile", {source.string(), std::string(displayName)});
    inner_.addFile(source, displayName);
    return wrap(inner_.count() - 1);
}

IAttachment& FakeAttachments::addBytes(SharedBytes content, std::string_view displayName) {
    item_.note("attachments.addBytes", {std::to_string(content.size()), std::string(displayName)});
    inner_.addBytes(std::move(content), displayName);
    return wrap(inner_.count() - 1);
}

IAttachment& FakeAttachments::addEmbedded(const IMailItem& item, std::string_view displayName) {
    const auto* fakeItem = dynamic_cast<const FakeMailItem*>(&item);
    item_.note("attachments.addEmbedded",
               {fakeItem ? fakeItem->label() : "another item", std::string(displayName)});
    inner_.addEmbedded(item, displayName);
    return wrap(inner_.count() - 1);
}

std::size_t FakeAttachments::count() const {
    item_.note("attachments.count");
    return inner_.count();
}

IAttachment& FakeAttachments::at(std::size_t index) {
    item_.note("attachments.at", {std::to_string(index)});
    return wrap(index);
}

// Recipients.

void FakeRecipients::add(const Recipient& recipient) {
    item_.note("recipients.add", {recipient.name, recipient.address, recipient.addressType,
                                  typeText(recipient.type)});
    inner_.add(recipient);
}

std::size_t FakeRecipients::count() const {
    item_.note("recipients.count");
    return inner_.count();
}

// The item.

FakeMailItem::FakeMailItem(FakeMailSession& session, NameRegistry& names, ItemHome home,
                           MapiMessage message, std::optional<EntryId> entryId)
    : ModelItem(names, std::move(message)),
      session_(session),
      home_(std::move(home)),
      entryId_(std::move(entryId)),
      label_(session.nextItemLabel()),
      attachments_(*this, ModelItem::attachments()),
      recipients_(*this, ModelItem::recipients()) {}

void FakeMailItem::note(std::string_view operation, std::vector<std::string> args) const {
    session_.note(label_, operation, std::move(args));
}

void FakeMailItem::setField(PropTag tag, const PropValue& value) {
    note("item.setField", {tagText(tag), describeValue(value)});
    ModelItem::setField(tag, value);
}

std::optional<PropValue> FakeMailItem::field(PropTag tag) const {
    note("item.field", {tagText(tag)});
    return ModelItem::field(tag);
}

PropTag FakeMailItem::namedPropertyTag(const NamedPropKey& key) {
    note("item.namedPropertyTag", {key.text()});
    return ModelItem::namedPropertyTag(key);
}

void FakeMailItem::set(ItemProperty property, const PropValue& value) {
    note("item.set", {itemPropertyRow(property).name, describeValue(value)});
    ModelItem::set(property, value);
}

std::optional<PropValue> FakeMailItem::get(ItemProperty property) const {
    note("item.get", {itemPropertyRow(property).name});
    return ModelItem::get(property);
}

void FakeMailItem::setClassField(std::uint32_t field, const PropValue& value) {
    note("item.setClassField", {tagText(field), describeValue(value)});
    ModelItem::setClassField(field, value);
}

void FakeMailItem::setClassField(ItemClassKind kind, std::uint32_t field, const PropValue& value) {
    note("item.setClassField", {tagText(field), describeValue(value), itemClassKindName(kind)});
    ModelItem::setClassField(kind, field, value);
}

void FakeMailItem::setContactPicture(SharedBytes picture, std::string_view attachmentName) {
    note("item.setContactPicture", {std::to_string(picture.size()), std::string(attachmentName)});
    ModelItem::setContactPicture(std::move(picture), attachmentName);
}

void FakeMailItem::addDistListMember(std::string_view name, std::string_view address,
                                     std::string_view addressType) {
    note("item.addDistListMember",
         {std::string(name), std::string(address), std::string(addressType)});
    ModelItem::addDistListMember(name, address, addressType);
}

IAttachments& FakeMailItem::attachments() {
    note("item.attachments");
    return attachments_;
}

IRecipients& FakeMailItem::recipients() {
    note("item.recipients");
    return recipients_;
}

void FakeMailItem::save() {
    note("item.save");
    if (home_.folder == nullptr) {
        session_.saveMsgFile(home_.msgFile, message());
        return;
    }
    if (!entryId_)
        entryId_ = makeMessageEntryId(home_.store->recordKey(), home_.store->nextMessageNid());
    home_.folder->storeItem(*entryId_, message());
}

void FakeMailItem::remove() {
    note("item.remove");
    const bool removed = home_.folder == nullptr ? session_.removeMsgFile(home_.msgFile)
                                                 : entryId_ && home_.folder->removeItem(*entryId_);
    if (!removed)
        throw StoreError(StoreErrorCode::NotFound, label_ + " is not saved where it lives");
}

EntryId FakeMailItem::entryId() const {
    note("item.entryId");
    if (!entryId_)
        throw StoreError(StoreErrorCode::NotSaved, label_ + " has no entry id before a save");
    return *entryId_;
}

SaveAsLeftOut FakeMailItem::saveAs(const std::filesystem::path& path, SaveAsFormat format) {
    note("item.saveAs", {path.string(), saveAsFormatName(format)});
    session_.recordSaveAs(path, format, message());
    return {};
}

}  // namespace velmarq::store::fake
