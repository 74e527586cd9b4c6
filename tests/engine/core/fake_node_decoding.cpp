/*
 * Scripted decoding for tests, with builders for the items it hands back. A test registers a
 * builder under a data block handle, and decode looks the node's block up and runs it. The folder
 * and mail builders fill only the records a test needs and build on one another.
 */
#include "tests/engine/core/fake_node_decoding.h"

namespace velmarq::engine::test {

std::optional<pst::DecodedItem> FakeNodeDecoding::decode(const pst::NodeRecord& node) {
    // Recorded before the lookup, so a handle that fails to decode still shows in the order of
    // attempts.
    decoded.push_back(node.dataBlock);
    auto it = items_.find(node.dataBlock);
    if (it == items_.end())
        return std::nullopt;
    return it->second();
}

pst::DecodedItem UnnamedFolder() {
    pst::DecodedItem item;
    item.pStoreFolder = std::make_unique<pst::StoreFolderRecord>();
    item.nItemKind = pst::ITEM_KIND_MAIL;
    return item;
}

pst::DecodedItem Folder(const std::string& name) {
    pst::DecodedItem item = UnnamedFolder();
    item.pszDisplayName = name;
    return item;
}

// Without a subject the subject record itself stays null, which differs from a record with empty
// text.
pst::DecodedItem Mail(std::optional<std::string> subject, std::optional<std::string> body) {
    pst::DecodedItem item;
    item.nItemKind = pst::ITEM_KIND_MAIL;
    item.pMessage = std::make_unique<pst::MessagePropertyRecord>();
    if (subject) {
        item.pMessage->pSubject = std::make_unique<pst::SubjectRecord>();
        item.pMessage->pSubject->pszText = subject;
    }
    item.pMessage->pszBody = body;
    return item;
}

pst::DecodedItem OfKind(std::uint32_t kind, const std::string& subject) {
    pst::DecodedItem item = Mail(subject, std::nullopt);
    item.nItemKind = kind;
    return item;
}

}  // namespace velmarq::engine::test
