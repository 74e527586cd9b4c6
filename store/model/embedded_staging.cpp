#include "store/model/embedded_staging.h"

#include <array>

#include "store/model/store_error.h"

namespace velmarq::store {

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

std::size_t EmbeddedStaging::attachTo(ParentKey parent, IMailItem& item, IMailSession& session,
                                      const EntryId& storeId) {
    std::size_t attached = 0;
    for (const StagedItem& staged : take(parent)) {
        if (!attachable(staged.kind))
            continue;
        // Each staged item is its own guarded step: one that cannot be fetched or attached is
        // left out and the rest still go in.
        try {
            auto fetched = session.getMessageFromId(staged.entryId, storeId);
            std::string subject = fetched->text(ItemProperty::Subject);
            if (subject.empty())
                subject = "Unknown";
            item.attachments().addEmbedded(*fetched, subject).save();
            ++attached;
            fetched->remove();
        } catch (const StoreError&) {
        }
    }
    return attached;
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
