// The recording fake's item: a ModelItem (so the model it builds is the real model) whose every
// call is recorded, and whose attachments and recipients are recorded as well.
#pragma once

#include <deque>

#include "store/model/fake/fake_session.h"
#include "store/model/model_item.h"

namespace velmarq::store::fake {

class FakeMailItem;

class FakeAttachment : public IAttachment {
  public:
    FakeAttachment(FakeMailSession& session, std::string label, IAttachment& inner)
        : session_(session), label_(std::move(label)), inner_(inner) {}
    void setField(PropTag tag, const PropValue& value) override;
    std::optional<PropValue> field(PropTag tag) const override;
    void save() override;
    std::int32_t method() const override;
    std::string fileName() const override;

  private:
    FakeMailSession& session_;
    std::string label_;
    IAttachment& inner_;
};

class FakeAttachments : public IAttachments {
  public:
    FakeAttachments(FakeMailItem& item, IAttachments& inner) : item_(item), inner_(inner) {}
    IAttachment& addFile(const std::filesystem::path& source,
                         std::string_view displayName) override;
    IAttachment& addBytes(SharedBytes content, std::string_view displayName) override;
    IAttachment& addEmbedded(const IMailItem& item, std::string_view displayName) override;
    std::size_t count() const override;
    IAttachment& at(std::size_t index) override;

  private:
    IAttachment& wrap(std::size_t index);

    FakeMailItem& item_;
    IAttachments& inner_;
    std::deque<FakeAttachment> views_;
};

class FakeRecipients : public IRecipients {
  public:
    FakeRecipients(FakeMailItem& item, IRecipients& inner) : item_(item), inner_(inner) {}
    void add(const Recipient& recipient) override;
    std::size_t count() const override;

  private:
    FakeMailItem& item_;
    IRecipients& inner_;
};

// Where a fake item is saved: a folder of the store, or an MSG file.
struct ItemHome {
    FakeMailStore* store = nullptr;
    FakeMailFolder* folder = nullptr;
    std::filesystem::path msgFile;
};

class FakeMailItem : public ModelItem {
  public:
    FakeMailItem(FakeMailSession& session, NameRegistry& names, ItemHome home, MapiMessage message,
                 std::optional<EntryId> entryId = std::nullopt);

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
    IAttachments& attachments() override;
    IRecipients& recipients() override;
    void save() override;
    void remove() override;
    EntryId entryId() const override;
    SaveAsLeftOut saveAs(const std::filesystem::path& path, SaveAsFormat format) override;

    const std::string& label() const { return label_; }
    void note(std::string_view operation, std::vector<std::string> args = {}) const;
    FakeMailSession& session() { return session_; }

  private:
    FakeMailSession& session_;
    ItemHome home_;
    std::optional<EntryId> entryId_;
    std::string label_;
    FakeAttachments attachments_;
    FakeRecipients recipients_;
};

}  // namespace velmarq::store::fake
