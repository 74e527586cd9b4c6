// Embedded items on their way to the item that contains them. A writer in embedded mode saves its
// item in "Deleted Items" and stages the entry id under the key of the item being written around
// it; when that item's writer reaches its attachments it attaches everything staged under its
// key, in order, and removes each staged copy from "Deleted Items". One list per parent: a second
// embedded item waits beside the first instead of replacing it, and an item embedded in an
// embedded item waits for its own parent, not for the outermost one.
//
// Nothing staged is meant to stay in "Deleted Items": a copy that cannot be attached, and what
// waits for a parent that is not written or for a job that ends early, is removed. A failure of
// the output file itself (isOutputFailure) is never caught here: it ends the job, and what was
// not yet dealt with stays staged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/model/mail_session.h"
#include "store/model/property_map.h"

namespace velmarq::store {

struct StagedItem {
    EntryId entryId;
    std::int32_t kind = 0;  // the decoded item's kind; only message-like kinds are attached
    // The stored values of the attachment that held it (its names, its MIME type), put on the
    // new attachment as they are.
    PropertyMap attachmentProps{};
};

class EmbeddedStaging {
  public:
    // Any value that names the parent while it is being written (its node, its record number).
    using ParentKey = std::uint64_t;

    // The kinds that are attached (mail, and the other message kinds the writers produce).
    static bool attachable(std::int32_t kind);

    void stage(ParentKey parent, StagedItem item);
    // Gives the item staged last under parent the stored values of its attachment.
    void describeLatest(ParentKey parent, PropertyMap attachmentProps);
    std::size_t pending(ParentKey parent) const;
    std::size_t pendingTotal() const;

    // Attaches what is staged under parent to item, each under the display name its attachment
    // had, else its subject ("Unknown" when it has neither), with its attachment's stored values,
    // and removes each staged copy. A staged item whose kind is not attachable, or
    // that cannot be fetched or attached, is left out and its copy removed all the same; the
    // rest still go in. Returns how many were attached. An output failure is thrown at once,
    // with the items not yet dealt with still staged.
    std::size_t attachTo(ParentKey parent, IMailItem& item, IMailSession& session,
                         const EntryId& storeId);
    // Removes what is staged under parent from "Deleted Items" without attaching it (the parent
    // was not written). Returns how many copies were removed; one that cannot be removed is
    // forgotten, as nothing else can be done with it. An output failure is thrown at once, with
    // the items not yet dealt with still staged.
    std::size_t discard(ParentKey parent, IMailSession& session, const EntryId& storeId);
    // discard() for every parent: a stop or a failure ended the job.
    std::size_t discardAll(IMailSession& session, const EntryId& storeId);
    // Forgets what is staged under parent, neither attaching nor removing it.
    std::vector<StagedItem> take(ParentKey parent);

  private:
    // Runs step on each item staged under parent, in order, after taking them out; an output
    // failure puts back the items from the one that failed on.
    template <class Step>
    void forEachTaken(ParentKey parent, Step&& step);

    std::map<ParentKey, std::vector<StagedItem>> staged_;
};

}  // namespace velmarq::store
