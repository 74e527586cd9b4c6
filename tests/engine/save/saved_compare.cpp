/*
 * Matches every item listed from a source against the items read from its saved file, and
 * describes as text those that find no counterpart. Both public comparisons first bring the source
 * items into the form the save gives them, then hand them to one greedy matcher with a predicate:
 * sameItem for our reader's full listing, readerHolds for an export that may show less. A
 * candidate once taken is marked as used, so two equal source items need two saved ones. Only
 * CompareWithSaved also reports what was left over on the saved side.
 */
#include "tests/engine/save/saved_compare.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "engine/core/lost_and_found.h"
#include "engine/write/store_folders.h"
#include "pst/item/decoded_item.h"
#include "tests/support/sha256.h"

namespace velmarq::engine::test {
namespace {

using velmarq::test::ReaderItem;
using velmarq::test::ReaderRecipient;

// The class each kind's writer puts: the decoded class where the kind keeps it, else its own.
std::string classWritten(std::uint32_t kind, const std::string& decoded) {
    // Mail, appointments and tasks fall back to a default only when the decoded class is empty.
    // The next four kinds ignore it: a contact decoded as "IPM.Contact.Custom" is expected back as
    // "IPM.Contact".
    switch (kind) {
        case pst::ITEM_KIND_MAIL:
            return decoded.empty() ? "IPM.Note" : decoded;
        case pst::ITEM_KIND_APPOINTMENT:
            return decoded.empty() ? "IPM.Appointment" : decoded;
        case pst::ITEM_KIND_TASK:
            return decoded.empty() ? "IPM.Task" : decoded;
        case pst::ITEM_KIND_JOURNAL:
            return "IPM.Activity";
        case pst::ITEM_KIND_CONTACT:
            return "IPM.Contact";
        case pst::ITEM_KIND_STICKY_NOTE:
            return "IPM.StickyNote";
        case pst::ITEM_KIND_DIST_LIST:
            return "IPM.DistList";
        default:
            return decoded;
    }
}

// The save puts an item the load lists under "Lost&Found" into a "Lost&Found..." folder of its own.
bool sameFolder(const SeenItem& source, const std::string& savedFolder) {
    // A prefix test, because the save may add an id or a level: "Lost&Found_1f3" and
    // "Lost&Found/Lost&Found_1f3" both pass.
    if (source.lostAndFound)
        return savedFolder.starts_with(kLostAndFoundName);
    return source.folder == savedFolder;
}

// Embedded messages keep their subjects, attachments and nesting.
bool sameEmbedded(const std::vector<SeenItem>& a, const std::vector<SeenItem>& b) {
    if (a.size() != b.size())
        return false;
    // Compared position by position, so the same messages in another order count as different. The
    // recursion ends where both lists are empty.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].subject != b[i].subject || a[i].attachments != b[i].attachments ||
            !sameEmbedded(a[i].embedded, b[i].embedded))
            return false;
    return true;
}

// `want` must have gone through AsSaved, or its class and recipient rows are still those of the
// source and may differ from a correct save.
bool sameItem(const SeenItem& want, const SeenItem& saved) {
    return sameFolder(want, saved.folder) && want.kind == saved.kind &&
           want.messageClass == saved.messageClass && want.subject == saved.subject &&
           want.recipients == saved.recipients && want.attachments == saved.attachments &&
           sameEmbedded(want.embedded, saved.embedded);
}

// The reader's folder below its top folder (or store name), system names left out.
std::string readerFolder(const ReaderItem& item) {
    std::string path;
    // Index 0 is the top folder or store name, so {"Store", "Inbox", "Sub"} gives "Inbox/Sub" and
    // an item directly in the top folder gives an empty path.
    for (std::size_t i = 1; i < item.folder.size(); ++i)
        if (!IsSystemFolderName(item.folder[i]))
            path += (path.empty() ? "" : "/") + item.folder[i];
    return path;
}

bool readerHolds(const SeenItem& want, const ReaderItem& seen, const ReaderRules& rules) {
    const std::string& name =
        rules.contactsByFileAs && want.kind == pst::ITEM_KIND_CONTACT ? want.fileAs : want.subject;
    if (want.kind != seen.kind || name != seen.subject || !sameFolder(want, readerFolder(seen)))
        return false;
    // A multiset, so two attachments with the same content need two files in the export.
    std::multiset<std::string> digests;
    if (!rules.contactAttachments && want.kind == pst::ITEM_KIND_CONTACT)
        return true;
    for (const SeenAttachment& a : want.attachments)
        if (rules.allAttachments || a.sha256 != velmarq::test::Sha256Hex({}))
            digests.insert(a.sha256);
    // std::includes needs both ranges sorted, which multisets are. It counts duplicates too:
    // wanted {a, a} is not held by {a, b}.
    const bool attachments = rules.allAttachments ? digests == seen.attachmentDigests
                                                  : std::includes(seen.attachmentDigests.begin(),
                                                                  seen.attachmentDigests.end(),
                                                                  digests.begin(), digests.end());
    if (!attachments)
        return false;
    if (!rules.recipientsOfMail || want.kind != pst::ITEM_KIND_MAIL)
        return true;
    std::vector<ReaderRecipient> recipients;
    for (const SeenRecipient& r : want.recipients)
        recipients.push_back({r.name, r.storedAddress, r.type});
    // Only the wanted rows are sorted here, so the reader's list must already be in this order for
    // equal sets to match.
    std::sort(recipients.begin(), recipients.end());
    return recipients == seen.recipients;
}

std::string describeReaderItem(const ReaderItem& item) {
    std::ostringstream out;
    out << "  kind " << item.kind << " \"" << item.subject << "\" in \"" << readerFolder(item)
        << "\", " << item.attachmentDigests.size() << " attachment files";
    for (const ReaderRecipient& r : item.recipients)
        out << "\n    recipient " << r.type << " \"" << r.name << "\" <" << r.address << ">";
    return out.str();
}

// Takes, for each wanted item, the first unused candidate that `same` accepts; the wanted items
// left over are described with the candidates of their kind and subject.
template <class Candidate, class Same, class DescribeCandidate>
std::string matchAll(const std::vector<SeenItem>& wanted, const std::vector<Candidate>& candidates,
                     Same same, DescribeCandidate describe, std::vector<bool>& used) {
    std::ostringstream out;
    // Sized afresh whatever the caller passed in, so that each flag has the index of its
    // candidate.
    used.assign(candidates.size(), false);
    for (const SeenItem& want : wanted) {
        bool found = false;
        // The first acceptable candidate is taken and never given back, even if a later wanted
        // item could match nothing else.
        for (std::size_t i = 0; i < candidates.size() && !found; ++i)
            if (!used[i] && same(want, candidates[i]))
                used[i] = found = true;
        if (found)
            continue;
        out << "missing:\n" << Describe(want) << "\n";
        // The first candidates of the same subject, so that the difference shows.
        int shown = 0;
        // At most two are shown. They are unused only so far: a later wanted item may still take
        // one of them.
        for (std::size_t i = 0; i < candidates.size() && shown < 2; ++i)
            if (!used[i] && candidates[i].subject == want.subject) {
                out << " nearest:\n" << describe(candidates[i]) << "\n";
                ++shown;
            }
    }
    return out.str();
}

}  // namespace

SeenItem AsSaved(const SeenItem& source) {
    SeenItem out = source;
    out.messageClass = classWritten(source.kind, source.messageClass);
    // The rows of a recipient type the writers add: To, Cc and Bcc with a name or an address.
    std::erase_if(out.recipients, [](const SeenRecipient& r) {
        // A row of type 2 with just an address stays; a row of type 0, or one with neither name
        // nor address, goes.
        return r.type < 1 || r.type > 3 || (r.name.empty() && r.address.empty());
    });
    return out;
}

std::string CompareWithSaved(const std::vector<SeenItem>& source,
                             const std::vector<SeenItem>& saved,
                             std::vector<const SeenItem*>* strays) {
    std::vector<SeenItem> wanted;
    for (const SeenItem& item : source)
        wanted.push_back(AsSaved(item));
    std::vector<bool> used;
    const std::string out = matchAll(
        wanted, saved, sameItem, [](const SeenItem& item) { return Describe(item, 1); }, used);
    // The pointers lead into `saved`, which must outlive them. They are appended, so whatever the
    // caller's list already held remains.
    if (strays)
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (!used[i])
                strays->push_back(&saved[i]);
    return out;
}

std::string CompareWithReader(const std::vector<SeenItem>& source,
                              const velmarq::test::ReaderItems& reader, const ReaderRules& rules) {
    if (!reader.succeeded)
        return rules.reader + " fails on the saved file\n";
    // The kind and class filters look at the source item as decoded, before AsSaved may change its
    // class.
    std::vector<SeenItem> wanted;
    for (const SeenItem& item : source)
        if (rules.kinds.contains(item.kind) && !rules.skippedClasses.contains(item.messageClass))
            wanted.push_back(AsSaved(item));
    // Needed by matchAll but not read afterwards: extra items in the export are no difference
    // here.
    std::vector<bool> used;
    const std::string out = matchAll(
        wanted, reader.items,
        [&](const SeenItem& want, const ReaderItem& seen) {
            return readerHolds(want, seen, rules);
        },
        describeReaderItem, used);
    return out.empty() ? out : rules.reader + ":\n" + out;
}

}  // namespace velmarq::engine::test
