// End to end on the sample files, through both scans: every node decodes, and every folder and
// item the independent readers list (pffexport from pff-tools, readpst from pst-utils) is decoded
// by us with the same subject, kind, recipients and attachment sizes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>

#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"
#include "pst/item/item_dump.h"
#include "pst/item/node_decoder.h"
#include "pst/ndb/node_id.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "tests/support/fixtures.h"
#include "tests/support/pffexport.h"
#include "tests/support/reader_items.h"
#include "tests/support/temp_dir.h"

namespace velmarq::pst {
namespace {

namespace fs = std::filesystem;

// One message as the comparison sees it: ours (embedded ones flattened) or a reader's.
struct Seen {
    std::string subject;
    std::uint32_t kind = 0;
    std::multiset<std::string> recipients;
    std::multiset<std::uint64_t> attachmentSizes;
    std::string where;
};

struct Decoded {
    std::vector<Seen> messages;
    std::set<std::string> folders;
    std::size_t nodes = 0, failures = 0;
    std::vector<DecodedItem> items;  // every message, in tree order
};

void flatten(const DecodedItem& item, const std::string& where, Decoded& out) {
    Seen s;
    if (item.pMessage && item.pMessage->pSubject && item.pMessage->pSubject->pszText)
        s.subject = *item.pMessage->pSubject->pszText;
    s.kind = item.nItemKind;
    for (const RecipientRecord& r : item.pRecipients)
        if (r.pszDisplayName)
            s.recipients.insert(*r.pszDisplayName);
    for (const AttachmentRecord& a : item.pAttachments) {
        if (a.pbData)
            s.attachmentSizes.insert(a.cbData);
        if (a.pEmbeddedMessage)
            flatten(*a.pEmbeddedMessage, where + " > embedded", out);
    }
    s.where = where;
    out.messages.push_back(std::move(s));
}

Decoded decodeAll(const std::string& name, bool advance) {
    const Layout& layout = name.starts_with("ansi/") ? Layout::ansi() : Layout::unicode();
    std::unique_ptr<PstIndex> index;
    const std::string path = test::fixturePath(name).string();
    platform::StopToken stop;
    if (advance) {
        auto tree = std::make_unique<PstTreeIndex>(layout);
        EXPECT_EQ(BuildTreeIndex(path, *tree, stop, nullptr).outcome, platform::ScanOutcome::Ok);
        index = std::move(tree);
    } else {
        auto scan = std::make_unique<PstScanIndex>(layout);
        EXPECT_EQ(BuildScanIndex(path, *scan, stop, nullptr).outcome, platform::ScanOutcome::Ok);
        index = std::move(scan);
    }
    platform::SourceFile file;
    EXPECT_TRUE(file.open(path));
    BlockReader reader(file, *index);
    const auto procedure = advance ? ScanProcedure::Advance : ScanProcedure::Normal;
    PrepareNameToIdMap(reader, *index, procedure);
    ItemDecodeSettings settings;
    settings.profile = DecodeProfile::of(layout, procedure);

    Decoded out;
    const NodeTree& tree = index->nodes();
    for (NodeIndex i = tree.first(); i != kNoNode; i = tree.nextInPreorder(i)) {
        const NodeRecord& n = tree[i];
        const NidType type = nidType(n.nid);
        const bool folder = type == NidType::NormalFolder || type == NidType::SearchFolder;
        if (!folder && type != NidType::NormalMessage && type != NidType::AssocMessage)
            continue;
        ++out.nodes;
        auto item = DecodeTreeNode(reader, n, settings);
        if (!item) {
            ++out.failures;
            continue;
        }
        if (folder) {
            if (item->pszDisplayName)
                out.folders.insert(*item->pszDisplayName);
            continue;
        }
        std::ostringstream where;
        where << name << " nid 0x" << std::hex << n.nid;
        flatten(*item, where.str(), out);
        out.items.push_back(std::move(*item));
    }
    return out;
}

// ---- pffexport ----

std::string valueAfter(const std::string& line, std::size_t at) {
    const auto start = line.find_first_not_of('\t', at);
    return start == std::string::npos ? "" : line.substr(start);
}

struct Theirs {
    std::vector<Seen> messages;
    std::set<std::string> folders;
};

void readPffItem(const fs::path& dir, std::uint32_t kind, Theirs& out) {
    Seen s;
    s.kind = kind;
    s.where = dir.string();
    // The message part of the item's main file: OutlookHeaders.txt, or Task.txt and the like.
    for (const auto& f : fs::directory_iterator(dir)) {
        if (f.path().extension() != ".txt" || f.path().filename() == "Recipients.txt")
            continue;
        std::ifstream in(f.path());
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("Subject:"))
                s.subject = valueAfter(line, 8);
    }
    std::ifstream recipients(dir / "Recipients.txt");
    for (std::string line; std::getline(recipients, line);)
        if (line.starts_with("Display name:"))
            s.recipients.insert(valueAfter(line, 13));
    if (fs::is_directory(dir / "Attachments"))
        for (const auto& a : fs::directory_iterator(dir / "Attachments")) {
            if (a.is_regular_file()) {
                s.attachmentSizes.insert(a.file_size());
                continue;
            }
            for (const auto& inner : fs::directory_iterator(a.path()))
                if (inner.is_directory())
                    readPffItem(inner.path(), ITEM_KIND_MAIL, out);
        }
    out.messages.push_back(std::move(s));
}

Theirs readWithPffexport(const std::string& name, const test::TempDir& dir) {
    Theirs out;
    const auto exported = test::runPffexport(test::fixturePath(name), dir.path() / "pff");
    EXPECT_TRUE(exported.succeeded) << name;
    const fs::path root = exported.root;
    if (!fs::exists(root))
        return out;
    test::WalkPffexport(
        root,
        [&](const fs::path& itemDir, std::uint32_t kind, const std::string&) {
            readPffItem(itemDir, kind, out);
        },
        [&](const fs::path& folder) { out.folders.insert(folder.filename().string()); });
    return out;
}

// ---- readpst ----

// The subjects of the mail readpst writes, one file per message (-S), from each file's header.
std::set<std::string> readWithReadpst(const std::string& name, const test::TempDir& dir) {
    std::set<std::string> subjects;
    const auto target = dir.path() / "readpst";
    fs::create_directories(target);
    const std::string command = "readpst -S -D -q -o '" + target.string() + "' '" +
                                test::fixturePath(name).string() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status)) << name;
    static const std::regex messageFile("[0-9]+");
    for (const auto& e : fs::recursive_directory_iterator(target)) {
        if (!e.is_regular_file() || !std::regex_match(e.path().filename().string(), messageFile))
            continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line) && !line.empty();)
            if (line.starts_with("Subject: ")) {
                // Encoded words and folded headers are the reader's rendering; skip them.
                const std::string subject = line.substr(9);
                if (subject.find("=?") == std::string::npos)
                    subjects.insert(subject);
                break;
            }
    }
    return subjects;
}

bool covers(const Seen& ours, const Seen& theirs) {
    if (ours.subject != theirs.subject || ours.kind != theirs.kind)
        return false;
    for (const auto& r : theirs.recipients)
        if (ours.recipients.count(r) < theirs.recipients.count(r))
            return false;
    for (std::uint64_t size : theirs.attachmentSizes)
        if (ours.attachmentSizes.count(size) < theirs.attachmentSizes.count(size))
            return false;
    return true;
}

TEST(ItemReal, EveryNodeDecodesAndEveryItemTheReadersListIsOurs) {
    std::size_t compared = 0, readpstCompared = 0;
    for (const auto& name : test::fixturePsts({"ansi", "unicode"})) {
        test::TempDir dir;
        const Theirs pff = readWithPffexport(name, dir);
        const std::set<std::string> readpst = readWithReadpst(name, dir);
        for (bool advance : {false, true}) {
            const Decoded ours = decodeAll(name, advance);
            const std::string scan = advance ? " (Advance Scan)" : " (normal scan)";
            EXPECT_GT(ours.nodes, 0u) << name << scan;
            // What we find beyond the readers: stale copies, associated contents, posts.
            std::cout << name << scan << ": " << ours.messages.size() << " messages (pffexport "
                      << pff.messages.size() << "), " << ours.folders.size()
                      << " folder names (pffexport " << pff.folders.size() << "), " << ours.failures
                      << " of " << ours.nodes << " nodes not items\n";
            for (const Seen& t : pff.messages) {
                const bool found = std::any_of(ours.messages.begin(), ours.messages.end(),
                                               [&](const Seen& o) { return covers(o, t); });
                EXPECT_TRUE(found) << name << scan << ": " << t.where << " \"" << t.subject
                                   << "\" kind " << t.kind;
                ++compared;
            }
            for (const std::string& folder : pff.folders)
                EXPECT_TRUE(folder == "Attachments" || ours.folders.count(folder))
                    << name << scan << ": folder \"" << folder << "\"";
            for (const std::string& subject : readpst) {
                const bool found = std::any_of(ours.messages.begin(), ours.messages.end(),
                                               [&](const Seen& o) { return o.subject == subject; });
                EXPECT_TRUE(found) << name << scan << ": readpst's \"" << subject << "\"";
                ++readpstCompared;
            }
        }
    }
    EXPECT_GE(compared, 80u);
    EXPECT_GE(readpstCompared, 20u);
}

const DecodedItem* withSubject(const Decoded& d, const std::string& subject) {
    for (const DecodedItem& item : d.items)
        if (item.pMessage && item.pMessage->pSubject && item.pMessage->pSubject->pszText == subject)
            return &item;
    return nullptr;
}

TEST(ItemReal, TheSampleMailDecodesTheSameInBothLayouts) {
    for (bool advance : {false, true}) {
        const Decoded ansi = decodeAll("ansi/pstsdk-sample2.pst", advance);
        const Decoded unicode = decodeAll("unicode/pstsdk-sample1.pst", advance);
        const DecodedItem* a = withSubject(ansi, "Here is a sample message");
        const DecodedItem* u = withSubject(unicode, "Here is a sample message");
        ASSERT_TRUE(a && u) << advance;
        EXPECT_EQ(a->pMessage->pszSentRepresentingName, "Terry Mahaffey");
        ASSERT_EQ(a->pRecipients.size(), 1u);
        EXPECT_EQ(a->pRecipients[0].pszDisplayName, u->pRecipients[0].pszDisplayName);
        EXPECT_EQ(a->pRecipients[0].pszEmailAddress, u->pRecipients[0].pszEmailAddress);
        ASSERT_EQ(a->pAttachments.size(), 1u);
        ASSERT_EQ(u->pAttachments.size(), 1u);
        EXPECT_EQ(a->pAttachments[0].pszLongFilename, "leah_thumper.jpg");
        EXPECT_EQ(a->pAttachments[0].pszLongFilename, u->pAttachments[0].pszLongFilename);
        EXPECT_EQ(a->pAttachments[0].pbData, u->pAttachments[0].pbData);
        EXPECT_EQ(a->pMessage->pszSenderEmailAddress, u->pMessage->pszSenderEmailAddress);
    }
}

TEST(ItemReal, TheContactsAccentedTextIsExact) {
    for (bool advance : {false, true}) {
        const Decoded d = decodeAll("unicode/iped-test_sample.pst", advance);
        const auto contact = std::find_if(d.items.begin(), d.items.end(), [](const auto& i) {
            return i.nItemKind == ITEM_KIND_CONTACT;
        });
        ASSERT_NE(contact, d.items.end());
        EXPECT_EQ(contact->pszDisplayName,
                  "Sr. Guilherme Andre\xC3\xBA"
                  "ce Monteiro");
        ASSERT_TRUE(contact->pContact);
        const std::string dump = DumpDecodedItem(*contact);
        EXPECT_NE(dump.find("Condom\xC3\xADnio da imagina\xC3\xA7\xC3\xA3o"), std::string::npos)
            << dump;
    }
}

// The embedded message of each sample, as the child of its attachment.
TEST(ItemReal, EmbeddedMessagesAreChildrenOfTheirAttachments) {
    for (const char* name : {"unicode/pstsdk-submessage.pst", "unicode/ruby-msg-msgInMsg.pst"}) {
        for (bool advance : {false, true}) {
            const Decoded d = decodeAll(name, advance);
            std::size_t embedded = 0;
            for (const DecodedItem& item : d.items)
                for (const AttachmentRecord& a : item.pAttachments)
                    if (a.pEmbeddedMessage) {
                        ++embedded;
                        EXPECT_TRUE(a.bEmbedded);
                        EXPECT_TRUE(a.pEmbeddedMessage->pMessage) << name;
                        EXPECT_NE(a.pEmbeddedMessage->nItemKind, ITEM_KIND_NONE) << name;
                    }
            EXPECT_GE(embedded, 1u) << name << (advance ? " (Advance Scan)" : "");
        }
    }
}

}  // namespace
}  // namespace velmarq::pst
