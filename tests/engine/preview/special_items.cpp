/*
 * Builds decoded PST items in memory so the preview tests need no file. Each item builder sets the
 * item's kind, attaches the records that kind needs and hands the subject to one shared helper. An
 * absent subject or an empty member list leaves its record out, so tests can tell "no record" from
 * "a record with nothing in it".
 */
#include "tests/engine/preview/special_items.h"

namespace velmarq::engine::test {
namespace {

// Creates the message record only when it is missing, so Note can make its own first. An empty
// string still counts as a subject; only nullopt leaves the item untouched.
void setSubject(pst::DecodedItem& item, std::optional<std::string> subject) {
    if (!subject)
        return;
    if (!item.pMessage)
        item.pMessage = std::make_unique<pst::MessagePropertyRecord>();
    item.pMessage->pSubject = std::make_unique<pst::SubjectRecord>();
    item.pMessage->pSubject->pszText = std::move(subject);
}

}  // namespace

pst::DecodedItem Contact(std::optional<std::string> subject) {
    pst::DecodedItem item;
    item.nItemKind = pst::ITEM_KIND_CONTACT;
    item.pContact = std::make_unique<pst::ContactRecord>();
    setSubject(item, std::move(subject));
    return item;
}

pst::OneOffMember Member(std::optional<std::string> name, std::optional<std::string> address,
                         std::optional<std::string> type) {
    // The record takes name, type, address, while the parameters come as name, address, type; all
    // three share one type, so a wrong order would still compile.
    return {std::move(name), std::move(type), std::move(address)};
}

pst::DecodedItem DistList(std::optional<std::string> subject, std::vector<pst::OneOffMember> wide,
                          std::vector<pst::OneOffMember> ansi) {
    pst::DecodedItem item;
    item.nItemKind = pst::ITEM_KIND_DIST_LIST;
    setSubject(item, std::move(subject));
    if (!wide.empty() || !ansi.empty()) {
        item.pOneOffMembers = std::make_unique<pst::OneOffMemberList>();
        item.pOneOffMembers->wideMembers = std::move(wide);
        item.pOneOffMembers->ansiMembers = std::move(ansi);
    }
    return item;
}

pst::DecodedItem Note(std::optional<std::string> subject, std::optional<std::string> body) {
    pst::DecodedItem item;
    item.nItemKind = pst::ITEM_KIND_STICKY_NOTE;
    item.pMessage = std::make_unique<pst::MessagePropertyRecord>();
    setSubject(item, std::move(subject));
    item.pMessage->pszBody = std::move(body);
    return item;
}

}  // namespace velmarq::engine::test
