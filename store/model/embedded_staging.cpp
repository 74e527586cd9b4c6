#include "store/model/embedded_staging.h"

#include <array>
#include <iterator>
#include <memory>

#include "store/model/prop_tags.h"
#include "store/model/store_error.h"

namespace velmarq::store {

namespace {

// Takes a staged copy out of "Deleted Items". A removal that fails for any other reason than the
// output file is forgotten: there is nothing else to do with the copy.
bool removeCopy(IMailItem& copy) {
    try {
        copy.remove();
        return true;
    } catch (const StoreError& e) {
        if (isOutputFailure(e.code()))
            throw;
    }
    return false;
}

// The staged copy, or null when it cannot be fetched (output failures are thrown).
std::unique_ptr<IMailItem> fetchCopy(const StagedItem& staged, IMailSession& session,
                                     const EntryId& storeId) {
    try {
        return session.getMessageFromId(staged.entryId, storeId);
    } catch (const StoreError& e) {
        if (isOutputFailure(e.code()))
            throw;
    }
    return nullptr;
}

// Attaches the copy to item under its stored name, else its subject; false when the store
// refuses (output failures are thrown).
bool attachCopy(const IMailItem& copy, const PropertyMap& stored, IMailItem& item) {
    try {
        std::string name = stored.text(PR_DISPLAY_NAME);
        if (name.empty())
            name = copy.text(ItemProperty::Subject);
        if (name.empty())
            name = "Unknown";
        IAttachment& attachment = item.attachments().addEmbedded(copy, name);
        for (const auto& entry : stored.entries())
            attachment.setField(makeTag(entry.key, entry.type), entry.value);
        attachment.save();
        return true;
    } catch (const StoreError& e) {
        if (isOutputFailure(e.code()))
            throw;
    }
    return false;
}

}  // namespace

bool EmbeddedStaging::attachable(std::int32_t kind) {
    static constexpr std::array<std::int32_t, 7> kKinds{1, 8, 9, 10, 11, 12, 14};
    for (const auto k : kKinds)
        if (k == kind)
            return true;
    return false;
}

void EmbeddedStaging::stage(ParentKey parent, StagedItem item) {
    staged_[parent].push_back(std::move(item));
}

void EmbeddedStaging::describeLatest(ParentKey parent, PropertyMap attachmentProps) {
    const auto it = staged_.find(parent);
    if (it != staged_.end() && !it->second.empty())
        it->second.back().attachmentProps = std::move(attachmentProps);
}

std::size_t EmbeddedStaging::pending(ParentKey parent) const {
    const auto it = staged_.find(parent);
    return it == staged_.end() ? 0 : it->second.size();
}

std::size_t EmbeddedStaging::pendingTotal() const {
    std::size_t n = 0;
    for (const auto& [parent, items] : staged_)
        n += items.size();
    return n;
}

template <class Step>
void EmbeddedStaging::forEachTaken(ParentKey parent, Step&& step) {
    std::vector<StagedItem> items = take(parent);
    for (auto it = items.begin(); it != items.end(); ++it) {
        try {
            step(*it);
        } catch (...) {
            // An output failure (the steps catch every other StoreError): the job ends, and
            // what was not dealt with is still in "Deleted Items", so it stays staged.
            auto& back = staged_[parent];
            back.insert(back.begin(), std::make_move_iterator(it),
                        std::make_move_iterator(items.end()));
            throw;
        }
    }
}

std::size_t EmbeddedStaging::attachTo(ParentKey parent, IMailItem& item, IMailSession& session,
                                      const EntryId& storeId) {
    std::size_t attached = 0;
    forEachTaken(parent, [&](const StagedItem& staged) {
        // Each staged item is its own guarded step: one that cannot be fetched or attached is
        // left out and the rest still go in. Its copy goes either way.
        const auto copy = fetchCopy(staged, session, storeId);
        if (!copy)
            return;
        if (attachable(staged.kind) && attachCopy(*copy, staged.attachmentProps, item))
            ++attached;
        removeCopy(*copy);
    });
    return attached;
}

std::size_t EmbeddedStaging::discard(ParentKey parent, IMailSession& session,
                                     const EntryId& storeId) {
    std::size_t removed = 0;
    forEachTaken(parent, [&](const StagedItem& staged) {
        const auto copy = fetchCopy(staged, session, storeId);
        if (copy && removeCopy(*copy))
            ++removed;
    });
    return removed;
}

std::size_t EmbeddedStaging::discardAll(IMailSession& session, const EntryId& storeId) {
    std::size_t removed = 0;
    while (!staged_.empty())
        removed += discard(staged_.begin()->first, session, storeId);
    return removed;
}

std::vector<StagedItem> EmbeddedStaging::take(ParentKey parent) {
    const auto it = staged_.find(parent);
    if (it == staged_.end())
        return {};
    std::vector<StagedItem> out = std::move(it->second);
    staged_.erase(it);
    return out;
}

}  // namespace velmarq::store
