// A store written through the object model, read back: by the structural validator, by our own
// readers through both scans, and by the independent readers pffexport and readpst.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/source_file.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ltp/node_data.h"
#include "pst/ltp/property_types.h"
#include "pst/ndb/node_id.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "pst/text/code_page.h"
#include "pst/text/utf16.h"
#include "store/pst/ansi_text.h"
#include "store/pst/pst_session.h"
#include "tests/store/pst/sample_store.h"
#include "tests/support/mime_header.h"
#include "tests/support/ndb_validator.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store::test {
namespace {

namespace fs = std::filesystem;
using velmarq::test::TempDir;

constexpr std::uint32_t kRootFolder = 0x122;

// One item as a reader shows it.
struct SeenItem {
    std::string subject;
    std::string body;
    std::map<std::string, std::vector<std::uint8_t>> attachments;  // by file name
    std::set<std::string> embeddedSubjects;
    bool operator==(const SeenItem&) const = default;
};
// By folder path, then subject.
using Seen = std::map<std::string, std::map<std::string, SeenItem>>;

std::ostream& operator<<(std::ostream& os, const SeenItem& i) {
    os << "{\"" << i.subject << "\", body " << i.body.size() << " bytes, attachments";
    for (const auto& [name, bytes] : i.attachments)
        os << " " << name << ":" << bytes.size();
    return os << "}";
}

// Where two readings differ, item by item.
std::string difference(const Seen& seen, const Seen& want) {
    std::ostringstream os;
    for (const auto& [folder, items] : want) {
        const auto f = seen.find(folder);
        if (f == seen.end()) {
            os << "folder missing: " << folder << "\n";
            continue;
        }
        for (const auto& [subject, item] : items) {
            const auto i = f->second.find(subject);
            if (i == f->second.end())
                os << "item missing: " << folder << " / " << subject << "\n";
            else if (!(i->second == item))
                os << "item differs: " << folder << " / " << subject << ": " << i->second
                   << " body \"" << i->second.body << "\" embedded "
                   << i->second.embeddedSubjects.size() << " vs " << item << " body \"" << item.body
                   << "\" embedded " << item.embeddedSubjects.size() << "\n";
        }
        for (const auto& [subject, item] : f->second)
            if (!items.count(subject))
                os << "item not expected: " << folder << " / " << subject << "\n";
    }
    for (const auto& [folder, items] : seen)
        if (!want.count(folder))
            os << "folder not expected: " << folder << "\n";
    return os.str();
}

// One layout and encoding of the output.
struct Output {
    const char* name;
    PstFormat format;
    pst::CryptMethod crypt;
    bool large;              // with the items of tens of megabytes
    bool unicode4k = false;  // Unicode in the 4 KB-page layout, data blocks compressed
    const pst::Layout& layout() const {
        return format == PstFormat::Ansi ? pst::Layout::ansi()
               : unicode4k               ? pst::Layout::unicode4k()
                                         : pst::Layout::unicode();
    }
};

std::ostream& operator<<(std::ostream& os, const Output& o) {
    return os << o.name;
}

// Text as it comes back from a store of that format: an ANSI store keeps 8-bit text.
std::string asStored(const Output& output, const std::string& text) {
    if (output.format != PstFormat::Ansi)
        return text;
    static const pst::CodePageConverter converter(kAnsiStoreCodePage);
    return converter.toUtf8(converter.fromUtf8(text, kAnsiStoreCodePage), kAnsiStoreCodePage);
}

// The same reading with the folder paths and attachment names passed through names, subjects
// through texts and bodies through bodies.
template <class Names, class Texts, class Bodies>
Seen mapSeen(const Seen& in, Names names, Texts texts, Bodies bodies) {
    Seen out;
    for (const auto& [folder, items] : in) {
        auto& to = out[names(folder)];
        for (const auto& [subject, item] : items) {
            SeenItem m{texts(item.subject), bodies(item.body), {}, {}};
            for (const auto& [name, bytes] : item.attachments)
                m.attachments[names(name)] = bytes;
            for (const auto& e : item.embeddedSubjects)
                m.embeddedSubjects.insert(texts(e));
            to[m.subject] = m;
        }
    }
    return out;
}

std::string same(const std::string& s) {
    return s;
}

class PstRoundTrip : public ::testing::TestWithParam<Output> {
  protected:
    struct Built {
        TempDir dir;
        fs::path path;
        SampleStore sample;
    };

    void SetUp() override {
        auto& built = built_[GetParam().name];
        if (!built) {
            built = std::make_unique<Built>();
            built->path = built->dir.path() / "Repaired.pst";
            PstSessionOptions options;
            options.cryptMethod = GetParam().crypt;
            options.unicode4kCompressedForTests = GetParam().unicode4k;
            auto session = makePstMailSession(options);
            built->sample = buildSampleStore(*session, built->path, built->dir.path(), true,
                                             GetParam().large, GetParam().format);
        }
        dir_ = &built->dir;
        path_ = built->path;
        sample_ = &built->sample;
    }
    static void TearDownTestSuite() { built_.clear(); }

    std::string stored(const std::string& text) const { return asStored(GetParam(), text); }

    // pffexport (20180714) inflates and then decodes a compressed block of an encoded 4 KB store
    // read on its own, as readpst does, but leaves the blocks of a value or heap that spans several
    // blocks encoded: the large items of the encoded 4 KB store are not given to it. readpst reads
    // every store.
    bool pffexportReads() const {
        return !(GetParam().unicode4k && GetParam().crypt != pst::NDB_CRYPT_NONE &&
                 GetParam().large);
    }

    // What the sample should show, to a reader that sees every attachment.
    Seen expected(bool withEmptyAttachments = true) const {
        Seen out;
        for (const auto& f : sample_->folders)
            out[stored(f)];
        for (const ExpectedItem& e : sample_->items) {
            SeenItem item{stored(e.subject), stored(e.body), {}, {}};
            for (const auto& s : e.embeddedSubjects)
                item.embeddedSubjects.insert(stored(s));
            if (e.embeddedSubjects.empty())
                for (const auto& a : e.attachments)
                    if (withEmptyAttachments || !a.bytes.empty())
                        item.attachments[stored(a.name)] = a.bytes;
            out[stored(e.folder)][item.subject] = item;
        }
        return out;
    }

    static inline std::map<std::string, std::unique_ptr<Built>> built_;
    TempDir* dir_ = nullptr;
    fs::path path_;
    const SampleStore* sample_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(
    Outputs, PstRoundTrip,
    ::testing::Values(
        Output{"UnicodePermute", PstFormat::Unicode, pst::NDB_CRYPT_PERMUTE, true},
        Output{"AnsiPermute", PstFormat::Ansi, pst::NDB_CRYPT_PERMUTE, false},
        Output{"AnsiNone", PstFormat::Ansi, pst::NDB_CRYPT_NONE, false},
        Output{"UnicodeCyclic", PstFormat::Unicode, pst::NDB_CRYPT_CYCLIC, false},
        Output{"AnsiCyclic", PstFormat::Ansi, pst::NDB_CRYPT_CYCLIC, false},
        Output{"Unicode4kPermute", PstFormat::Unicode, pst::NDB_CRYPT_PERMUTE, true, true},
        Output{"Unicode4kCyclic", PstFormat::Unicode, pst::NDB_CRYPT_CYCLIC, false, true},
        Output{"Unicode4kNone", PstFormat::Unicode, pst::NDB_CRYPT_NONE, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const fs::path& p) {
    const auto b = readBytes(p);
    return {b.begin(), b.end()};
}

// Runs a command; its exit status and everything it printed.
std::pair<int, std::string> run(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return {-1, ""};
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string sha256(const fs::path& p) {
    const auto [status, out] = run("sha256sum '" + p.string() + "'");
    return status == 0 ? out.substr(0, 64) : "";
}

// ---- the block layer ----

TEST_P(PstRoundTrip, TheStructuralValidatorFindsNothing) {
    ASSERT_TRUE(fs::exists(path_));
    const auto bytes = readBytes(path_);
    const auto report = velmarq::test::validateNdb(GetParam().layout(), bytes);
    EXPECT_TRUE(report.ok()) << report.describe();
    EXPECT_GT(report.nodes, 130u);
}

// ---- our readers, through both scans ----

std::string textOf(const pst::PropertyCell* c) {
    static const pst::CodePageConverter converter(kAnsiStoreCodePage);
    if (c && c->type == pst::PT_STRING8)
        return converter.toUtf8(c->value, kAnsiStoreCodePage);
    return c && c->type == pst::PT_UNICODE ? pst::utf16LeToUtf8(c->value) : std::string();
}

struct OurReader {
    pst::PstIndex& index;
    platform::SourceFile file;

    pst::SubnodeList subnodesOf(pst::BlockReader& r, const pst::NodeRecord& n) {
        if (n.subnodeBlock == pst::kNoBlock)
            return {};
        auto list = pst::ReadSubnodeList(r, n.subnodeBlock);
        return list ? std::move(*list) : pst::SubnodeList{};
    }

    SeenItem readMessage(pst::BlockReader& r, pst::BlockHandle data, const pst::SubnodeList& subs,
                         int depth) {
        SeenItem item;
        auto p = pst::ReadNodeData(r, data, subs, {});
        EXPECT_TRUE(p);
        if (!p || p->rows.empty())
            return item;
        item.subject = textOf(p->rows[0].find(0x0037));
        item.body = textOf(p->rows[0].find(0x1000));
        for (std::uint32_t e = 0; e < subs.size(); ++e) {
            if (subs[e].parent != pst::SubnodeList::kTopLevel ||
                pst::nidType(subs[e].nid) != pst::NidType::Attachment)
                continue;
            auto a = pst::ReadNodeData(r, subs[e].dataBlock, subs, {}, e);
            EXPECT_TRUE(a);
            if (!a || a->rows.empty())
                continue;
            const pst::PropertyCell* d = a->rows[0].find(0x3701);
            if (d && d->type == pst::PT_OBJECT && d->object && d->object->entry && depth < 4) {
                const std::uint32_t at = *d->object->entry;
                // Nested messages count with their outermost one.
                const SeenItem inner =
                    readMessage(r, subs[at].dataBlock, subs.subtree(at), depth + 1);
                item.embeddedSubjects.insert(inner.subject);
                item.embeddedSubjects.insert(inner.embeddedSubjects.begin(),
                                             inner.embeddedSubjects.end());
                continue;
            }
            item.attachments[textOf(a->rows[0].find(0x3707))] =
                d ? d->value : std::vector<std::uint8_t>{};
        }
        return item;
    }

    Seen read() {
        Seen seen;
        pst::BlockReader r(file, index);
        const pst::NodeTree& tree = index.nodes();
        std::map<std::uint64_t, std::pair<std::string, std::uint32_t>> folders;  // name, parent
        for (auto i = tree.first(); i != pst::kNoNode; i = tree.nextInPreorder(i)) {
            const pst::NodeRecord& n = tree[i];
            if (pst::nidType(n.nid) != pst::NidType::NormalFolder || n.dataBlock == pst::kNoBlock)
                continue;
            auto p = pst::ReadNodeData(r, n.dataBlock, subnodesOf(r, n), {});
            if (p && !p->rows.empty())
                folders[n.nid] = {textOf(p->rows[0].find(0x3001)), n.nidParent};
        }
        // Paths below the top folder, whose parent is the root.
        const auto pathOf = [&](std::uint64_t nid) {
            std::string path;
            for (int depth = 0;
                 depth < 16 && folders.count(nid) && folders[nid].second != kRootFolder; ++depth) {
                path = path.empty() ? folders[nid].first : folders[nid].first + "/" + path;
                nid = folders[nid].second;
            }
            return path;
        };
        for (const auto& [nid, folder] : folders)
            if (folder.second != kRootFolder && nid != kRootFolder)
                seen[pathOf(nid)];
        for (auto i = tree.first(); i != pst::kNoNode; i = tree.nextInPreorder(i)) {
            const pst::NodeRecord& n = tree[i];
            if (pst::nidType(n.nid) != pst::NidType::NormalMessage || n.dataBlock == pst::kNoBlock)
                continue;
            SeenItem item = readMessage(r, n.dataBlock, subnodesOf(r, n), 0);
            seen[pathOf(n.nidParent)][item.subject] = item;
        }
        return seen;
    }
};

TEST_P(PstRoundTrip, OurReadersReadItBackThroughBothScans) {
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "tree walk" : "normal scan");
        std::unique_ptr<pst::PstIndex> index;
        platform::StopToken stop;
        if (advance) {
            auto tree = std::make_unique<pst::PstTreeIndex>(GetParam().layout());
            pst::BuildTreeIndex(path_.string(), *tree, stop, nullptr);
            index = std::move(tree);
        } else {
            auto scan = std::make_unique<pst::PstScanIndex>(GetParam().layout());
            EXPECT_EQ(pst::BuildScanIndex(path_.string(), *scan, stop, nullptr).outcome,
                      platform::ScanOutcome::Ok);
            index = std::move(scan);
        }
        OurReader reader{*index, {}};
        ASSERT_TRUE(reader.file.open(path_.string()));
        pst::BlockReader blocks(reader.file, *index);
        const auto map = pst::PrepareNameToIdMap(
            blocks, *index, advance ? pst::ScanProcedure::Advance : pst::ScanProcedure::Normal);
        ASSERT_TRUE(map.map);
        // The store's own entry, then one numeric and two string names of the sample.
        EXPECT_EQ(map.map->size(), 4u);
        const Seen seen = reader.read();
        EXPECT_EQ(difference(seen, expected()), "");
    }
}

// ---- pffexport ----

// Its text files give "Name:\t\tvalue" lines.
std::string field(const std::string& text, const std::string& name) {
    const auto at = text.find("\n" + name + ":");
    if (at == std::string::npos)
        return "";
    const auto begin = text.find_first_not_of("\t ", at + name.size() + 2);
    return text.substr(begin, text.find('\n', begin) - begin);
}

SeenItem pffItem(const fs::path& dir) {
    SeenItem item;
    item.subject = field("\n" + readText(dir / "OutlookHeaders.txt"), "Subject");
    if (fs::exists(dir / "Message.txt"))
        item.body = readText(dir / "Message.txt");
    if (fs::exists(dir / "Attachments"))
        for (const auto& a : fs::directory_iterator(dir / "Attachments")) {
            if (a.is_directory()) {  // an embedded message: "AttachmentN/MessageN"
                for (const auto& m : fs::directory_iterator(a.path())) {
                    const SeenItem inner = pffItem(m.path());
                    item.embeddedSubjects.insert(inner.subject);
                    item.embeddedSubjects.insert(inner.embeddedSubjects.begin(),
                                                 inner.embeddedSubjects.end());
                }
                continue;
            }
            // "N_name"
            const std::string name = a.path().filename().string();
            item.attachments[name.substr(name.find('_') + 1)] = readBytes(a.path());
        }
    return item;
}

TEST_P(PstRoundTrip, PffexportShowsTheSameFoldersItemsAndAttachmentsWithoutComplaint) {
    if (!pffexportReads())
        GTEST_SKIP()
            << "pffexport leaves the blocks of large values of encoded 4 KB stores encoded";
    TempDir out;
    const auto target = out.path() / "export";
    const auto [status, printed] =
        run("pffexport -m all -f text -t '" + target.string() + "' '" + path_.string() + "'");
    EXPECT_EQ(status, 0) << printed;
    for (const char* complaint : {"nable to", "rror", "arning", "upported"})
        EXPECT_EQ(printed.find(complaint), std::string::npos) << printed;

    const fs::path top = target.string() + ".export/Top of Personal Folders";
    ASSERT_TRUE(fs::exists(top));
    Seen seen;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
        if (!it->is_directory())
            continue;
        const fs::path rel = fs::relative(it->path(), top);
        if (it->path().filename().string().starts_with("Message")) {
            SeenItem item = pffItem(it->path());
            seen[rel.parent_path().string()][item.subject] = item;
            it.disable_recursion_pending();
        } else {
            seen[rel.string()];
        }
    }
    // The RTF item's body is its plain twin; the HTML item has none. pffexport keeps the text as
    // stored but its line ends and a closing newline may differ: bodies compare after trimming.
    for (auto& [folder, items] : seen)
        for (auto& [subject, item] : items)
            while (!item.body.empty() && (item.body.back() == '\n' || item.body.back() == '\r'))
                item.body.pop_back();
    Seen want = expected();
    for (auto& [folder, items] : want)
        for (auto& [subject, item] : items)
            while (!item.body.empty() && (item.body.back() == '\n' || item.body.back() == '\r'))
                item.body.pop_back();
    // It writes "_" for "?" in the names of its folders and files (the ANSI store's stand-in
    // for characters its code page lacks).
    want = mapSeen(
        want,
        [](std::string n) {
            std::replace(n.begin(), n.end(), '?', '_');
            return n;
        },
        same, same);
    EXPECT_EQ(difference(seen, want), "");

    // And by digest: every attachment of the sample has its twin among the exported files (as
    // many twins as the sample has attachments of those bytes).
    std::multiset<std::string> exported;
    for (const auto& e : fs::recursive_directory_iterator(top))
        if (e.is_regular_file() && e.path().parent_path().filename() == "Attachments")
            exported.insert(sha256(e.path()));
    std::multiset<std::string> attached;
    std::vector<std::pair<std::string, std::string>> digests;  // attachment name, digest
    const fs::path scratch = out.path() / "attachment.bin";
    for (const ExpectedItem& e : sample_->items)
        for (const auto& a : e.attachments) {
            std::ofstream(scratch, std::ios::binary)
                .write(reinterpret_cast<const char*>(a.bytes.data()),
                       static_cast<std::streamsize>(a.bytes.size()));
            digests.emplace_back(a.name, sha256(scratch));
            attached.insert(digests.back().second);
        }
    for (const auto& [name, digest] : digests) {
        EXPECT_FALSE(digest.empty());
        EXPECT_EQ(exported.count(digest), attached.count(digest)) << name;
    }
}

// ---- readpst ----

SeenItem readpstItem(const fs::path& file) {
    SeenItem item;
    const std::string text = readText(file);
    item.subject = velmarq::test::DecodeEncodedWords(field("\n" + text, "Subject"));
    // The plain part, labelled utf-8 or, when ASCII, iso-8859-1.
    if (const auto at = text.find("Content-Type: text/plain; charset="); at != std::string::npos) {
        const auto begin = text.find("\n\n", at) + 2;
        item.body = text.substr(begin, text.find("\n----boundary", begin) - begin);
    }
    return item;
}

TEST_P(PstRoundTrip, ReadpstShowsTheSameFoldersItemsAndAttachmentsWithoutComplaint) {
    TempDir out;
    const auto [status, printed] =
        // One process: its parallel jobs now and then skip items of a folder they share.
        run("readpst -j 0 -S -D -b -o '" + out.path().string() + "' '" + path_.string() + "'");
    EXPECT_EQ(status, 0) << printed;
    // Its summary lines say how many items were skipped: none, but for the one item whose
    // sub-node tree has two levels (it reads only one-level SLBLOCK trees) and whose
    // BTree-on-heap has an index level (it reads only leaf-level ones); pffexport reads it.
    std::string shown = printed;
    int skipped = 0;
    const std::regex summary("([0-9]+) items skipped");
    for (std::smatch m; std::regex_search(shown, m, summary);) {
        skipped += std::stoi(m[1].str());
        shown = m.prefix().str() + m.suffix().str();
    }
    EXPECT_EQ(skipped, GetParam().large ? 1 : 0) << printed;
    for (const char* complaint : {"rror", "arning", "nable", "skipped"})
        EXPECT_EQ(shown.find(complaint), std::string::npos) << printed;

    fs::path storeDir;
    for (const auto& e : fs::directory_iterator(out.path()))
        storeDir = e.path();
    ASSERT_FALSE(storeDir.empty());
    Seen seen;
    for (const auto& e : fs::recursive_directory_iterator(storeDir)) {
        const fs::path rel = fs::relative(e.path(), storeDir);
        if (e.is_directory()) {
            seen[rel.string()];
            continue;
        }
        const std::string name = e.path().filename().string();
        if (name.find('-') == std::string::npos) {
            SeenItem item = readpstItem(e.path());
            // Its attachments lie beside it as "N-name".
            for (const auto& a : fs::directory_iterator(e.path().parent_path())) {
                const std::string an = a.path().filename().string();
                if (an.starts_with(name + "-"))
                    item.attachments[an.substr(name.size() + 1)] = readBytes(a.path());
            }
            seen[rel.parent_path().string()][item.subject] = item;
        }
    }
    // readpst makes no folder for a folder without items, writes no file for an empty
    // attachment, and shows an embedded message inside its outer message's file.
    Seen want = expected(false);
    want["Inbox"].erase(kManySubnodesSubject);
    // It writes line ends as LF.
    std::erase_if(want, [](const auto& f) { return f.second.empty(); });
    for (auto& [folder, items] : want)
        for (auto& [subject, item] : items) {
            item.embeddedSubjects.clear();
            std::erase(item.body, '\r');
        }
    for (auto& [folder, items] : seen)
        for (auto& [subject, item] : items)
            for (auto& [wantFolder, wantItems] : want)
                if (wantFolder == folder && wantItems.count(subject) &&
                    wantItems[subject].body.empty())
                    item.body.clear();  // an HTML-only item: readpst shows its HTML part only
    // It takes an item's 8-bit text in the item's PR_MESSAGE_CODEPAGE, which the writer sets,
    // but a folder's as ISO-8859-1, not as the store's code page; and writes an 8-bit body as
    // its bytes.
    if (GetParam().format == PstFormat::Ansi) {
        static const pst::CodePageConverter converter(kAnsiStoreCodePage);
        const auto recode = [](const std::string& t) {
            return converter.toUtf8(converter.fromUtf8(t, 28591), kAnsiStoreCodePage);
        };
        const auto body = [](const std::string& t) {
            return converter.toUtf8(t, kAnsiStoreCodePage);
        };
        seen = mapSeen(seen, recode, same, body);
    }
    EXPECT_EQ(difference(seen, want), "");
}

}  // namespace
}  // namespace velmarq::store::test
