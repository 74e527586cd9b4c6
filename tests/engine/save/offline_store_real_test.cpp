// A real offline file of the 4 KB-page layout (Outlook's OST of today, blocks of up to 65,512
// bytes, mail folders two levels below the root folder) through both scans, checked against what
// pffexport exports of the source: saved whole as a PST, every item lies at its source folder path
// with attachments of the same bytes, and the top folder holds the source's mail folders and no
// other; saved as MSG and EML files, every mail's attachments keep their bytes.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/files/export_names.h"
#include "engine/write/item_bodies.h"
#include "pst/item/decoded_item.h"
#include "pst/text/utf16.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/sample_scans.h"
#include "tests/engine/save/saved_file_readers.h"
#include "tests/engine/save/saved_folders.h"
#include "tests/engine/save/saved_mails.h"
#include "tests/support/pffexport.h"
#include "tests/support/reader_details.h"
#include "tests/support/reader_items.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSourceMailRoot = "Root - Mailbox/IPM_SUBTREE";
constexpr const char* kSavedTop = "Top of Personal Folders";

// An item as pffexport shows it: folder path, kind, subject and its attachments' digests.
using ExportedItem =
    std::tuple<std::string, std::uint32_t, std::string, std::multiset<std::string>>;

// The folder path of an item below `mailRoot` with that prefix replaced by `as`; other paths as
// they are.
std::string placed(const std::vector<std::string>& folder, const std::string& mailRoot,
                   const std::string& as) {
    std::string path;
    for (const std::string& name : folder)
        path += (path.empty() ? "" : "/") + name;
    if (path == mailRoot)
        return as;
    if (path.starts_with(mailRoot + "/"))
        return as + path.substr(mailRoot.size());
    return path;
}

std::multiset<ExportedItem> exported(const fs::path& pst, const fs::path& work,
                                     const std::string& mailRoot) {
    const velmarq::test::ReaderItems items = velmarq::test::PffexportItems(pst, work);
    EXPECT_TRUE(items.succeeded) << "pffexport fails on " << pst;
    std::multiset<ExportedItem> out;
    for (const velmarq::test::ReaderItem& item : items.items)
        out.insert({placed(item.folder, mailRoot, kSavedTop), item.kind, item.subject,
                    item.attachmentDigests});
    return out;
}

std::string describe(const ExportedItem& item) {
    std::ostringstream text;
    text << std::get<0>(item) << ": kind " << std::get<1>(item) << " \"" << std::get<2>(item)
         << "\" with " << std::get<3>(item).size() << " attachment(s)";
    for (const std::string& digest : std::get<3>(item))
        text << "\n    " << digest;
    return text.str();
}

class OfflineStoreReal : public ::testing::TestWithParam<SampleScan> {};

INSTANTIATE_TEST_SUITE_P(Offline, OfflineStoreReal, ::testing::ValuesIn(OfflineSampleScans()),
                         SampleScanName);

TEST_P(OfflineStoreReal, SavedPstKeepsEveryItemInItsFolderWithItsAttachments) {
    const SampleSavedWhole sample(GetParam());
    ASSERT_EQ(sample.source.scan(), platform::ScanOutcome::Ok);
    ASSERT_EQ(sample.result.outcome, SaveOutcome::Completed) << sample.result.reason;
    EXPECT_EQ(sample.result.counts.notWritten + sample.result.counts.writtenInPart, 0u);

    const auto before = exported(sample.sourcePath, sample.dir.path() / "source", kSourceMailRoot);
    const auto after = exported(sample.result.pstPath, sample.dir.path() / "saved", kSavedTop);
    EXPECT_GE(before.size(), 183u);
    // Every source item at its place, as often as the source has it; nothing the source lacks.
    for (const ExportedItem& item : before)
        EXPECT_GE(after.count(item), before.count(item)) << "missing: " << describe(item);
    for (const ExportedItem& item : after)
        EXPECT_TRUE(before.contains(item)) << "not in the source: " << describe(item);

    EXPECT_EQ(CompareSavedFolders(sample.sourcePath, kSourceMailRoot, sample.result.pstPath,
                                  sample.dir.path() / "folders"),
              "");
}

// The dated folder a saved file lies below.
fs::path datedFolderOf(const fs::path& file) {
    for (fs::path at = file.parent_path(); at.has_relative_path(); at = at.parent_path())
        if (at.filename().string().starts_with("repaired {"))
            return at;
    return {};
}

// Saved as files in every format, the mails lie as the PST save puts them: the mail root's
// folders under one top level named as the new store's top folder, nothing of the levels above
// the mail root or of the system folders beside it, and no folder that holds no file and leads
// to none.
TEST_P(OfflineStoreReal, MailFilesLieAsInTheSavedPst) {
    const std::vector<std::pair<SaveFormat, std::string>> formats = {{SAVE_ALL_MSG, ".msg"},
                                                                     {SAVE_ALL_EML, ".eml"},
                                                                     {SAVE_ALL_RTF, ".rtf"},
                                                                     {SAVE_ALL_HTML, ".html"},
                                                                     {SAVE_ALL_PDF, ".pdf"}};
    for (const auto& [format, extension] : formats) {
        SCOPED_TRACE(extension);
        SampleSave sample(GetParam().fixture, GetParam().advance);
        const std::vector<SavedMail> mails = sample.save(format, extension);
        ASSERT_FALSE(mails.empty());
        const fs::path dated = datedFolderOf(mails.front().file);
        ASSERT_FALSE(dated.empty()) << mails.front().file;
        for (const SavedMail& mail : mails) {
            ASSERT_FALSE(mail.seen->lostAndFound) << describe(mail);
            fs::path want = kSavedTop;
            std::istringstream names(mail.seen->folder);
            for (std::string name; std::getline(names, name, '/');)
                want /= ExportFolderName(name);
            EXPECT_EQ(mail.file.parent_path().lexically_relative(dated), want) << describe(mail);
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dated)) {
            if (entry.is_directory()) {
                EXPECT_FALSE(fs::is_empty(entry.path())) << entry.path() << " holds nothing";
            }
        }
    }
}

// The one mail of the file whose sub-node block is stored compressed: its attachments, its
// transport headers and its HTML body all lie below that block.
constexpr const char* kInvitation =
    "Invitation: meeting with attachments @ Tue Aug 17, 2021 (pstextractortest@outlook.com)";

struct SubnodeValues {
    std::multiset<std::pair<std::string, std::size_t>> attachments;  // name and content size
    std::string headers;
    std::vector<std::uint8_t> html;
};

// The values of the listed item of that subject (a meeting request) as our reader decodes it
// again.
std::optional<SubnodeValues> decodedValues(const SavedFileReading& reading,
                                           const std::string& subject) {
    for (const ItemReadBack& read : reading.items) {
        if (read.subject != subject)
            continue;
        const pst::DecodedItem& item = read.item;
        SubnodeValues out;
        for (const pst::AttachmentRecord& a : item.pAttachments)
            out.attachments.insert({a.pszLongFilename.value_or(a.pszFilename.value_or("")),
                                    a.pbData ? a.pbData->size() : a.cbData});
        if (item.pMessage) {
            out.headers = item.pMessage->pszTransportMessageHeaders.value_or("");
            if (item.pMessage->pszHtml) {
                // The decoder wraps the stored HTML; the stored bytes are compared.
                const auto html = StoredHtml(item.pMessage->pszHtml->bytes());
                out.html.assign(html.begin(), html.end());
            }
        }
        return out;
    }
    return std::nullopt;
}

constexpr const char* kEntryType = "Entry type:";

// The transport headers and the HTML body pffexport reads of the item of that subject.
std::optional<SubnodeValues> exportedValues(const fs::path& pst, const fs::path& work,
                                            const std::string& subject) {
    const velmarq::test::PffExport exported =
        velmarq::test::runPffexport(pst, work, {.dumpValues = true});
    EXPECT_TRUE(exported.succeeded) << "pffexport fails on " << pst;
    std::optional<SubnodeValues> out;
    velmarq::test::WalkPffexport(exported.root, [&](const fs::path& dir, std::uint32_t,
                                                    const std::string& type) {
        if (out || velmarq::test::PffexportItemValue(dir, type, "Subject:") != subject)
            return;
        out.emplace();
        out->headers = pst::utf16LeToUtf8(
            velmarq::test::PffexportDumpedValue(dir / "ItemValues.txt", kEntryType, "0x0000007d"));
        out->html =
            velmarq::test::PffexportDumpedValue(dir / "ItemValues.txt", kEntryType, "0x00001013");
    });
    return out;
}

TEST_P(OfflineStoreReal, CompressedSubnodeBlockKeepsWhatLiesBelowIt) {
    const SampleSavedWhole sample(GetParam());
    ASSERT_EQ(sample.source.scan(), platform::ScanOutcome::Ok);
    ASSERT_EQ(sample.result.outcome, SaveOutcome::Completed) << sample.result.reason;

    const auto source =
        exportedValues(sample.sourcePath, sample.dir.path() / "source", kInvitation);
    ASSERT_TRUE(source) << "pffexport does not show the mail";
    ASSERT_GT(source->headers.size(), 8000u);
    ASSERT_GT(source->html.size(), 9000u);
    const std::multiset<std::pair<std::string, std::size_t>> attachments = {
        {"invite.ics", 1754}, {"view.url", 110}, {"view.url", 110}};

    const struct {
        const char* what;
        fs::path pst;
        const pst::Layout& layout;
        bool advance;
    } reads[] = {
        {"source", sample.sourcePath, LayoutOfFixture(GetParam().fixture), GetParam().advance},
        {"saved", sample.result.pstPath, pst::Layout::unicode(), false},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.what);
        const auto ours =
            decodedValues(ReadSavedFile(read.pst, read.layout, read.advance), kInvitation);
        ASSERT_TRUE(ours) << "the mail is not listed";
        EXPECT_EQ(ours->attachments, attachments);
        EXPECT_EQ(ours->headers, source->headers);
        EXPECT_EQ(ours->html, source->html);
    }
    // The saved file as the independent reader sees it.
    const auto saved =
        exportedValues(sample.result.pstPath, sample.dir.path() / "saved", kInvitation);
    ASSERT_TRUE(saved) << "pffexport does not show the saved mail";
    EXPECT_EQ(saved->headers, source->headers);
    EXPECT_EQ(saved->html, source->html);
}

// The attachments of each mail of the source, by subject, as pffexport writes them.
std::map<std::string, std::set<std::multiset<std::string>>> mailAttachments(const fs::path& pst,
                                                                            const fs::path& work) {
    const velmarq::test::ReaderItems items = velmarq::test::PffexportItems(pst, work);
    EXPECT_TRUE(items.succeeded) << "pffexport fails on " << pst;
    std::map<std::string, std::set<std::multiset<std::string>>> out;
    for (const velmarq::test::ReaderItem& item : items.items)
        if (item.kind == pst::ITEM_KIND_MAIL)
            out[item.subject].insert(item.attachmentDigests);
    return out;
}

std::vector<fs::path> filesOf(const std::vector<SavedMail>& mails) {
    std::vector<fs::path> out;
    for (const SavedMail& mail : mails)
        out.push_back(mail.file);
    return out;
}

std::string subjectOfMail(const SavedMail& mail) {
    return subjectOf(mail.item).value_or("");
}

TEST_P(OfflineStoreReal, MailFilesKeepEveryAttachmentByte) {
    SampleSave sample(GetParam().fixture, GetParam().advance);
    SampleSave emlSample(GetParam().fixture, GetParam().advance);
    const auto want = mailAttachments(velmarq::test::fixturePath(GetParam().fixture),
                                      sample.work() / "pffexport");
    std::size_t compared = 0;

    const std::vector<SavedMail> msgs = sample.save(SAVE_ALL_MSG, ".msg");
    const std::vector<MsgListing> listings = ListMsgFiles(filesOf(msgs), sample.work() / "msg");
    ASSERT_EQ(listings.size(), msgs.size());
    for (std::size_t i = 0; i < msgs.size(); ++i) {
        std::multiset<std::string> data;
        for (const auto& [path, digest] : listings[i].streams)
            if (path.starts_with("__attach_version1.0_#") &&
                path.ends_with("/__substg1.0_37010102"))
                data.insert(digest);
        const auto source = want.find(subjectOfMail(msgs[i]));
        ASSERT_NE(source, want.end()) << describe(msgs[i]);
        EXPECT_TRUE(source->second.contains(data)) << describe(msgs[i]);
        compared += data.size();
    }
    EXPECT_GT(compared, 0u);

    const std::vector<SavedMail> emls = emlSample.save(SAVE_ALL_EML, ".eml");
    const std::vector<EmlFacts> facts = ReadEmlFiles(filesOf(emls), emlSample.work() / "eml");
    ASSERT_EQ(facts.size(), emls.size());
    for (std::size_t i = 0; i < emls.size(); ++i) {
        std::multiset<std::string> leaves;
        for (const EmlFact& fact : facts[i].facts)
            if (fact.key == "sha256" && fact.path.find(".m") == std::string::npos)
                leaves.insert(fact.value);
        const auto source = want.find(subjectOfMail(emls[i]));
        ASSERT_NE(source, want.end()) << describe(emls[i]);
        // Some copy of the mail in the source has exactly these attachments among the parts.
        bool found = false;
        for (const std::multiset<std::string>& attachments : source->second) {
            bool all = true;
            for (const std::string& digest : attachments)
                all &= leaves.count(digest) >= attachments.count(digest);
            found |= all;
        }
        EXPECT_TRUE(found) << describe(emls[i]);
    }
    sample.keepWhenFailed();
    emlSample.keepWhenFailed();
}

}  // namespace
}  // namespace velmarq::engine::test
