// The readers on the real sample files: every property and table context of every file parses,
// each file's name-to-id map loads, and what they read agrees with an independent reader,
// pffexport (pff-tools), on subjects, attachment sizes and a contact's accented name.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "pst/ltp/name_to_id_map.h"
#include "pst/ltp/node_data.h"
#include "pst/ltp/property_types.h"
#include "pst/ndb/node_id.h"
#include "pst/scan/normal_scan.h"
#include "tests/support/fixtures.h"
#include "tests/support/pffexport.h"
#include "tests/support/temp_dir.h"

namespace velmarq::pst {
namespace {

constexpr std::uint16_t kSubject = 0x0037;
constexpr std::uint16_t kDisplayName = 0x3001;
// Read below in two forms: binary data for a file attachment, or an object for an embedded
// message.
constexpr std::uint16_t kAttachData = 0x3701;

// A scanned sample file with its map loaded, as a recovery prepares it.
struct Scanned {
    // Readers are built from index and file, so keep the Scanned alive for as long as a reader
    // made from it is in use.
    std::unique_ptr<PstScanIndex> index;
    platform::SourceFile file;
    NameMapLoad map;

    // The layout follows from the path alone: a name that does not start with "ansi/" is scanned
    // as Unicode, the damaged sample included. The order matters, since the scan fills the index
    // and the file must be open before the map can be read through both. GoogleTest's ASSERT
    // macros cannot be used in a constructor, so a failure is recorded and construction goes on;
    // tests check map.map before they use it.
    explicit Scanned(const std::string& name) {
        const Layout& layout = name.starts_with("ansi/") ? Layout::ansi() : Layout::unicode();
        index = std::make_unique<PstScanIndex>(layout);
        platform::StopToken stop;
        const auto path = test::fixturePath(name).string();
        EXPECT_EQ(BuildScanIndex(path, *index, stop, nullptr).outcome, platform::ScanOutcome::Ok);
        EXPECT_TRUE(file.open(path));
        BlockReader reader(file, *index);
        map = PrepareNameToIdMap(reader, *index, ScanProcedure::Normal);
    }
    BlockReader reader() { return BlockReader(file, *index); }
};

// Tells whether a block's data starts as a property or table heap, so that raw data and heaps with
// another client signature are passed over instead of being reported as parse failures. Data that
// cannot be read also gives false.
bool holdsHeap(BlockReader& r, BlockHandle h) {
    WorkBudget budget(DecodeOptions{}.maxBytesPerNode);
    auto pages = ReadNodePages(r, h, PageSource::DataTree, budget);
    // The signature is byte 2 and the client signature byte 3, so 4 bytes must be there before
    // either is read.
    if (!pages || pages->pages[0].bytes.size() < 4)
        return false;
    const auto& b = pages->pages[0].bytes;
    return b[2] == kHnSig && (b[3] == kClientSigProperty || b[3] == kClientSigTable);
}

// A node without sub-nodes and one whose list cannot be read both give an empty list. The second
// case raises no failure here; it shows up as lower sub-node counts in the census.
SubnodeList subnodesOf(BlockReader& r, const NodeRecord& n) {
    if (n.subnodeBlock == kNoBlock)
        return {};
    auto list = ReadSubnodeList(r, n.subnodeBlock);
    return list ? std::move(*list) : SubnodeList{};
}

struct Census {
    std::size_t pcs = 0, tcs = 0, subnodePcs = 0, subnodeTcs = 0;
    // Needed by the EXPECT_EQ on whole censuses; the four counts are compared together.
    bool operator==(const Census&) const = default;
};

// Lets GoogleTest print a mismatch as four numbers in the order of the expected table, such as
// {12, 28, 1, 2}, so they can be compared with a row directly.
std::ostream& operator<<(std::ostream& os, const Census& c) {
    return os << "{" << c.pcs << ", " << c.tcs << ", " << c.subnodePcs << ", " << c.subnodeTcs
              << "}";
}

// Every node record whose data, or whose sub-node's data, holds a property or table context:
// parsed through both readers where they apply, each with its own sub-nodes.
Census parseEverything(Scanned& s, const std::string& name) {
    Census c;
    auto r = s.reader();
    const NodeTree& tree = s.index->nodes();
    for (NodeIndex i = tree.first(); i != kNoNode; i = tree.nextInPreorder(i)) {
        const NodeRecord& n = tree[i];
        if (n.dataBlock == kNoBlock)
            continue;
        const SubnodeList subs = subnodesOf(r, n);
        if (holdsHeap(r, n.dataBlock)) {
            auto p = ReadNodeData(r, n.dataBlock, subs, {});
            EXPECT_TRUE(p) << name << " nid " << std::hex << n.nid << " "
                           << (p ? "" : p.error().describe());
            // The conditional names one of the two counters, and the increment applies to the one
            // chosen.
            if (p)
                ++(p->kind == ContextKind::Property ? c.pcs : c.tcs);
        }
        // The list is flat and also holds sub-nodes nested below others, so this one loop reaches
        // the deeper levels without recursion.
        for (std::uint32_t e = 0; e < subs.size(); ++e) {
            if (!holdsHeap(r, subs[e].dataBlock))
                continue;
            // The last argument is the entry's index in subs. It tells the reader which sub-node
            // is being read, so that ids inside it are looked up below that entry and not at the
            // node's top level.
            auto p = ReadNodeData(r, subs[e].dataBlock, subs, {}, e);
            EXPECT_TRUE(p) << name << " nid " << std::hex << n.nid << " sub-node " << subs[e].nid;
            if (p)
                ++(p->kind == ContextKind::Property ? c.subnodePcs : c.subnodeTcs);
        }
    }
    return c;
}

TEST(LtpReal, EveryContextOfEveryFileParsesAndEveryMapLoads) {
    struct Expected {
        const char* file;
        std::size_t mapEntries;
        Census census;
    };
    // Counts over every record the normal scan keeps: one per node id, a stale entry left out.
    const Expected expected[] = {
        {"ansi/pstsdk-sample2.pst", 172, {12, 28, 1, 2}},
        {"ansi/pstsdk-test_ansi.pst", 164, {10, 27, 0, 0}},
        {"unicode/aspose-source-all-kinds.pst", 451, {60, 73, 38, 53}},
        {"unicode/empty-store.pst", 35, {9, 27, 0, 0}},
        {"unicode/iped-test_sample.pst", 267, {40, 63, 3, 37}},
        {"unicode/java-libpst-dist-list.pst", 363, {39, 70, 4, 19}},
        {"unicode/pstsdk-sample1.pst", 172, {12, 28, 1, 2}},
        {"unicode/pstsdk-submessage.pst", 172, {12, 28, 2, 3}},
        {"unicode/pstsdk-test_unicode.pst", 164, {11, 27, 0, 0}},
        {"unicode/ruby-msg-attachAndInline.pst", 179, {9, 24, 2, 2}},
        {"unicode/ruby-msg-msgInMsg.pst", 181, {9, 24, 3, 2}},
    };
    // A sample added to either folder without a row here fails the test, so new files cannot go
    // unchecked.
    ASSERT_EQ(std::size(expected), test::fixturePsts({"ansi", "unicode"}).size());
    for (const auto& e : expected) {
        Scanned s(e.file);
        ASSERT_TRUE(s.map.map) << e.file;
        EXPECT_EQ(s.map.map->size(), e.mapEntries) << e.file;
        // Loading the map must also have registered it with the index, where other readers look
        // for it.
        EXPECT_EQ(s.index->nameToIdMap(), s.map.map);
        EXPECT_EQ(parseEverything(s, e.file), e.census) << e.file;
    }
}

// The damaged sample: whatever its contexts hold, they parse or fail cleanly.
TEST(LtpReal, TheDamagedFileParsesWhatItCan) {
    Scanned s("damaged/aspose-bbt-root-overwritten.pst");
    ASSERT_TRUE(s.map.map);
    // parseEverything still expects each context it recognises to parse. Nodes whose data cannot
    // be read are filtered out earlier by holdsHeap, so lost blocks lower the count rather than
    // fail, and the count is therefore a lower bound, not an exact number.
    EXPECT_GT(parseEverything(s, "damaged").pcs, 5u);
}

// ---- what pffexport shows ----

std::string utf8FromUtf16(std::span<const std::uint8_t> b) {
    std::string out;
    // Two bytes make one unit; the bound i + 1 leaves out an odd byte at the end.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        std::uint32_t c = b[i] | b[i + 1] << 8;
        // A high surrogate is joined with the unit after it: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. The extra step of 2 keeps the second unit from being converted
        // again, and the bound i + 3 keeps the read inside the data.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.size()) {
            const std::uint32_t low = b[i + 2] | b[i + 3] << 8;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00FA shows the split: 0xFA >> 6 is 3, giving C3, and the low six bits are 0x3A,
            // giving BA.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A subject as shown: text, less the two-character prefix marker some subjects begin with.
std::string subjectText(const PropertyCell& c) {
    std::string s =
        c.type == PT_UNICODE ? utf8FromUtf16(c.value) : std::string(c.value.begin(), c.value.end());
    // The marker is 0x01 and the character after it, so "\x01\x04RE: x" becomes "RE: x". The min
    // covers a subject that is just the 0x01, where substr(2) would throw.
    if (!s.empty() && s[0] == '\x01')
        s = s.substr(std::min<std::size_t>(2, s.size()));
    return s;
}

struct Seen {
    // Equal subjects collapse into one entry, while the multiset below keeps repeated sizes, so
    // its size() counts attachments and not distinct sizes.
    std::set<std::string> subjects;
    std::multiset<std::uint64_t> attachmentSizes;
};

void readMessage(BlockReader& r, BlockHandle data, const SubnodeList& subs, Seen& seen, int depth) {
    auto p = ReadNodeData(r, data, subs, {});
    // A message that does not parse is skipped without a failure. It comes to light only if
    // pffexport shows a subject or attachment that is then missing from ours.
    if (!p || p->rows.empty())
        return;
    if (const PropertyCell* s = p->rows[0].find(kSubject))
        seen.subjects.insert(subjectText(*s));
    for (std::uint32_t e = 0; e < subs.size(); ++e) {
        // Just this message's direct attachments are taken. Deeper entries in the flat list belong
        // to embedded messages and are reached through the recursion below; taking them here too
        // would count their attachments twice.
        if (subs[e].parent != SubnodeList::kTopLevel || nidType(subs[e].nid) != NidType::Attachment)
            continue;
        auto a = ReadNodeData(r, subs[e].dataBlock, subs, {}, e);
        if (!a || a->rows.empty())
            continue;
        const PropertyCell* d = a->rows[0].find(kAttachData);
        if (!d)
            continue;
        if (d->type == PT_BINARY && d->state == ValueState::Present)
            seen.attachmentSizes.insert(d->value.size());
        // An embedded message comes back as the sub-node holding it, with its own sub-nodes.
        if (d->type == PT_OBJECT && d->object && d->object->entry && depth < 4) {
            // The object names the embedded message by its index in subs. Passing subtree(at)
            // makes that message's own sub-nodes the list to search, so the top-level test above
            // works the same at each depth. The depth limit bounds the recursion: messages at
            // depths 0 to 4 are read.
            const std::uint32_t at = *d->object->entry;
            readMessage(r, subs[at].dataBlock, subs.subtree(at), seen, depth + 1);
        }
    }
}

Seen readWithOurs(Scanned& s) {
    Seen seen;
    auto r = s.reader();
    const NodeTree& tree = s.index->nodes();
    for (NodeIndex i = tree.first(); i != kNoNode; i = tree.nextInPreorder(i)) {
        const NodeRecord& n = tree[i];
        // Embedded messages are not nodes of this tree; readMessage finds them through the
        // attachments.
        if (nidType(n.nid) == NidType::NormalMessage && n.dataBlock != kNoBlock)
            readMessage(r, n.dataBlock, subnodesOf(r, n), seen, 0);
    }
    return seen;
}

Seen readWithPffexport(const std::string& name, test::TempDir& dir) {
    Seen seen;
    const auto exported = test::runPffexport(test::fixturePath(name), dir.path() / "out");
    EXPECT_TRUE(exported.succeeded) << name;
    namespace fs = std::filesystem;
    const fs::path root = exported.root;
    // Without an export folder the result is empty, since iterating over a missing directory would
    // throw. The failed export has already been recorded above.
    if (!fs::exists(root))
        return seen;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path& p = entry.path();
        // Tested before the extension, so that an attached .txt file is counted by size and not
        // searched for a subject line.
        if (p.parent_path().filename() == "Attachments") {
            seen.attachmentSizes.insert(entry.file_size());
            continue;
        }
        if (p.extension() != ".txt" || p.filename() == "InternetHeaders.txt")
            continue;
        std::ifstream in(p);
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("Subject:\t"))
                continue;
            // "Subject:" is 8 characters long, so the search starts at the first tab and skips the
            // whole run: with two tabs the text begins at 10. A line with nothing but tabs after
            // the label is an empty subject, which is kept as such.
            const auto at = line.find_first_not_of('\t', 8);
            seen.subjects.insert(at == std::string::npos ? "" : line.substr(at));
        }
    }
    return seen;
}

// Every subject and attachment size pffexport shows is among what our readers find (they find
// more: stale copies, associated items).
TEST(LtpReal, SubjectsAndAttachmentSizesAgreeWithPffexport) {
    std::size_t subjects = 0, attachments = 0;
    for (const auto& name : test::fixturePsts({"ansi", "unicode"})) {
        // A new folder for each sample, so one file's export does not mix with the next one's.
        test::TempDir dir;
        const Seen theirs = readWithPffexport(name, dir);
        Scanned s(name);
        const Seen ours = readWithOurs(s);
        for (const auto& subject : theirs.subjects)
            EXPECT_TRUE(ours.subjects.count(subject)) << name << ": \"" << subject << "\"";
        // This checks that the size occurs at all, not how often, so two attachments of equal size
        // are satisfied by one of ours.
        for (std::uint64_t size : theirs.attachmentSizes)
            EXPECT_TRUE(ours.attachmentSizes.count(size)) << name << ": attachment of " << size;
        subjects += theirs.subjects.size();
        attachments += theirs.attachmentSizes.size();
    }
    // The comparison compared something: the samples hold dozens of each.
    EXPECT_GE(subjects, 25u);
    EXPECT_GE(attachments, 30u);
}

// The contact's name with its accented letter, as UTF-16LE bytes in PT_UNICODE.
TEST(LtpReal, TheContactsAccentedNameReadsAsItsUtf16Bytes) {
    const std::string name = "unicode/iped-test_sample.pst";
    // Split into two literals because a hex escape takes in as many hex digits as follow, and the
    // "ce" after \xBA would be read as part of it.
    const std::string expected =
        "Sr. Guilherme Andre\xC3\xBA"
        "ce Monteiro";
    std::vector<std::uint8_t> utf16;
    // An ASCII character in UTF-16LE is its own byte followed by 0, so the name can be built
    // without a converter, independent of the one above.
    for (const char* c = "Sr. Guilherme Andre"; *c; ++c)
        utf16.insert(utf16.end(), {static_cast<std::uint8_t>(*c), 0});
    utf16.insert(utf16.end(), {0xFA, 0x00});  // U+00FA
    for (const char* c = "ce Monteiro"; *c; ++c)
        utf16.insert(utf16.end(), {static_cast<std::uint8_t>(*c), 0});

    test::TempDir dir;
    const auto exported = test::runPffexport(test::fixturePath(name), dir.path() / "out");
    ASSERT_TRUE(exported.succeeded);
    bool shownByPffexport = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(exported.root)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path());
        // Only the start and the end of the line are compared, so the tabs between label and name
        // do not matter; |= keeps an earlier match.
        for (std::string line; std::getline(in, line);)
            shownByPffexport |= line.starts_with("Display name:") && line.ends_with(expected);
    }
    EXPECT_TRUE(shownByPffexport);

    Scanned s(name);
    auto r = s.reader();
    bool found = false;
    const NodeTree& tree = s.index->nodes();
    for (NodeIndex i = tree.first(); i != kNoNode; i = tree.nextInPreorder(i)) {
        const NodeRecord& n = tree[i];
        if (nidType(n.nid) != NidType::NormalMessage || n.dataBlock == kNoBlock)
            continue;
        auto p = ReadNodeData(r, n.dataBlock, subnodesOf(r, n), {});
        if (!p)
            continue;
        const PropertyCell* c = p->rows[0].find(kDisplayName);
        // The bytes are compared undecoded: the reader must hand out the stored UTF-16LE as it is,
        // with no terminator added.
        if (c && c->type == PT_UNICODE && c->value == utf16)
            found = true;
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace velmarq::pst
