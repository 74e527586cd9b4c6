// Embedded items on their way to the item that contains them. A writer in embedded mode saves its
// item in "Deleted Items" and stages the entry id under the key of the item being written around
// it; when that item's writer reaches its attachments it attaches everything staged under its
// key, in order, and removes each staged copy from "Deleted Items". One list per parent: a second
// embedded item waits beside the first instead of replacing it, and an item embedded in an
// embedded item waits for its own parent, not for the outermost one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/model/mail_session.h"

namespace velmarq::store {

struct StagedItem {
    EntryId entryId;
    std::int32_t kind = 0;  // the decoded item's kind; only message-like kinds are attached
};

class EmbeddedStaging {
  public:
    // Any value that names the parent while it is being written (its node, its record number).
    using ParentKey = std::uint64_t;

    // The kinds that are attached (mail, and the other message kinds the writers produce).
    static bool attachable(std::int32_t kind);

    void stage(ParentKey parent, StagedItem item);
    std::size_t pending(ParentKey parent) const;
    std::size_t pendingTotal() const;

    // Attaches what is staged under parent to item, each under its subject ("Unknown" when it
    // has none), and removes each staged copy. A failure with one staged item leaves that one out
    // and goes on with the next; the list is empty afterwards either way. Returns how many were
    // attached.
    std::size_t attachTo(ParentKey parent, IMailItem& item, IMailSession& session,
                         const EntryId& storeId);
    // Forgets what is staged under parent without attaching it (the parent was not written).
    std::vector<StagedItem> take(ParentKey parent);

  private:
    std::map<ParentKey, std::vector<StagedItem>> staged_;
};

}  // namespace velmarq::store
