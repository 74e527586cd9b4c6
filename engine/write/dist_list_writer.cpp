/*
 * Writes one distribution list into a folder: the item is created first, filled by a run of steps
 * on the same ItemWrite, then saved and reported. The steps for members, marking, keywords, linked
 * contacts and name need no folder, so they also work on an item made elsewhere, as long as
 * write.target is set.
 */
#include "engine/write/dist_list_writer.h"

#include "engine/write/item_attachments.h"
#include "engine/write/item_bodies.h"
#include "engine/write/item_recipients.h"
#include "engine/write/kind_writers.h"
#include "engine/write/linked_strings.h"
#include "engine/write/private_block.h"

namespace velmarq::engine {
namespace {

constexpr std::uint32_t kListNameField = 0x60040002;

// A missing name, address or type goes in as an empty string. Each member is a step of its own, so
// one refused member does not keep out the rest.
void addMembers(ItemWrite& write, const std::vector<pst::OneOffMember>& members) {
    for (const pst::OneOffMember& m : members) {
        const std::string name = m.pszDisplayName.value_or(std::string());
        write.guarded("member \"" + name + "\"", [&] {
            write.target->addDistListMember(name, m.pszEmailAddress.value_or(std::string()),
                                            m.pszAddressType.value_or(std::string()));
        });
    }
}

}  // namespace

void PutDistListMembersAndName(ItemWrite& write) {
    // Both entry lists hold members: the UTF-16 ones first, then the 8-bit ones.
    if (const pst::OneOffMemberList* members = write.item.pOneOffMembers.get()) {
        addMembers(write, members->wideMembers);
        addMembers(write, members->ansiMembers);
    }
    PutPrivateBlock(write, PrivateBlockSteps::OneGroup);
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    if (m)
        PutKeywords(write, m->pbCategories, kMostKeywords);
    PutLinkedContacts(write, kMostLinkedContacts);
    // The list's name comes from the message's subject; without a subject text the name field is
    // not put at all.
    if (m && m->pSubject && m->pSubject->pszText) {
        const std::string name = *m->pSubject->pszText;
        write.guarded("list name", [&] {
            write.target->setClassField(store::ItemClassKind::DistList, kListNameField, name);
        });
    }
}

void WriteDistListItem(ItemWrite& write, store::IMailFolder& folder) {
    // The later steps write to the item made here, so nothing else runs when this fails.
    if (!CreateKindItem(write, folder))
        return;
    PutDistListMembersAndName(write);
    AddStoredRecipients(write);
    PutBodies(write, {.rtfOnlyWithoutHtml = true});
    WriteAttachments(write);
    // Comes before the save and the report, because it still adds to the item, to its attachment
    // count and to the losses named.
    AttachStagedItems(write);
    SaveAndReport(write);
}

}  // namespace velmarq::engine
