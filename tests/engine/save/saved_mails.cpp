/*
 * Saves a sample's mail through the save job and pairs each file with its listed item and a fresh
 * decode from the source. The sample is listed at construction; save then runs the job into a
 * temporary folder, where FileSink ties files to mails as the reports arrive, and checks the
 * outcome, counts and folders before decoding again. Node and nid together are the key that joins
 * listing, reports and files. The small functions at the end give a mail's values in a form the
 * tests can compare.
 */
#include "tests/engine/save/saved_mails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/core/one_item_decode.h"
#include "engine/core/preview_body.h"
#include "engine/core/preview_text.h"
#include "engine/files/export_names.h"
#include "engine/write/item_bodies.h"
#include "pst/item/item_kind.h"
#include "tests/support/fixtures.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

// Goes both to the job and to RepairedFolderFor, so the dated folder's path is known before the
// save runs. The order is day, month, year, hour, minute, second.
const SaveStartTime kStart{7, 3, 2024, 9, 5, 3};

// The folder path below the dated folder that a listed mail's file must end in.
std::vector<std::string> exportFoldersOf(const SeenItem& seen) {
    // "Inbox/Old" gives two names, each passed through ExportFolderName on its own; an empty
    // folder gives none, and then any path passes endsWithFolders.
    std::vector<std::string> out;
    std::istringstream in(seen.folder);
    for (std::string name; std::getline(in, name, '/');)
        out.push_back(ExportFolderName(name));
    return out;
}

// Compares from the last step backwards, so extra leading steps do no harm: "Top/Inbox/Old" ends
// with {"Inbox", "Old"}. The size test must come first, as std::equal reads as many steps as there
// are folders.
bool endsWithFolders(const fs::path& relative, const std::vector<std::string>& folders) {
    std::vector<std::string> steps;
    for (const fs::path& step : relative)
        steps.push_back(step.string());
    return steps.size() >= folders.size() &&
           std::equal(folders.rbegin(), folders.rend(), steps.rbegin());
}

// Nothing but the dated folder in the output folder, nothing but folders and files of the
// format in it.
void expectOnlyMailFiles(const fs::path& output, const fs::path& dated, std::string_view extension,
                         std::size_t files) {
    std::size_t found = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(output)) {
        const fs::path relative = entry.path().lexically_relative(dated);
        // A path outside the dated folder becomes relative with a leading "..", and an empty
        // result means that no relative path could be formed.
        EXPECT_TRUE(entry.path() == dated || (!relative.empty() && *relative.begin() != ".."))
            << entry.path() << " lies outside " << dated;
        // is_directory follows links, so without the second test a link to a folder would be
        // skipped here instead of failing the check below.
        if (entry.is_directory() && !entry.is_symlink())
            continue;
        EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink() &&
                    entry.path().extension() == extension)
            << "left in the output: " << entry.path();
        ++found;
    }
    EXPECT_EQ(found, files);
}

}  // namespace

std::string describe(const SavedMail& mail) {
    return mail.file.filename().string() + "\n" + Describe(*mail.seen);
}

void FileSink::ItemDone(const ItemDoneRecord& item) {
    RecordingSink::ItemDone(item);
    if (!item.save || item.save->embedded || item.save->status == ItemSaveStatus::NotWritten)
        return;
    std::error_code ec;
    std::vector<fs::path> made;
    // The insert both tests and remembers a path, so a file counts as new only once. With the
    // error code, a dated folder that does not exist yet ends the loop with nothing found instead
    // of throwing.
    for (fs::recursive_directory_iterator it(dated_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && known_.insert(it->path()).second)
            made.push_back(it->path());
    // A mail may be reported twice; only its first report finds its file new.
    if (made.size() > 1)
        ADD_FAILURE() << made.size() << " files appeared for one mail";
    if (!made.empty())
        files.emplace_back(item.item, made.front());
}

// listed_ is read from source_, so source_ must stay declared before it. mailsListed_ keeps
// pointers into listed_.items, which must not change afterwards; when a handle is listed twice,
// the first item stays.
SampleSave::SampleSave(const std::string& fixture, bool advance)
    : source_(velmarq::test::fixturePath(fixture), LayoutOfFixture(fixture), advance),
      listed_(ReadStore(source_)),
      damagedSample_(fixture.starts_with("damaged/") || fixture.starts_with("flipped/")) {
    EXPECT_EQ(listed_.notDecodedAgain, 0u);
    // Meeting messages are listed as mail, but are appointments to the writers: a save as files
    // passes them over with the other kinds.
    for (const SeenItem& item : listed_.items)
        if (item.kind == pst::ITEM_KIND_MAIL && !pst::IsMeetingMessageClass(item.messageClass))
            mailsListed_.emplace(std::pair{item.handle.node, item.handle.nid}, &item);
}

// Use a new SampleSave for each save: the output folder is the same at every call, so files of an
// earlier save would still lie there and upset the file count.
std::vector<SavedMail> SampleSave::save(SaveFormat format, std::string_view extension,
                                        const std::function<void(SaveJob&)>& prepare) {
    const fs::path output = dir_.path() / "out";
    fs::create_directories(output);
    SaveJob job;
    job.sourcePath = source_.path();
    job.format = format;
    job.outputPath = output / "Saved.pst";
    job.startTime = kStart;
    // The sink finds each mail's file as the one new at its report, which holds only when files
    // are written one at a time; the same files with more threads are the workers test's.
    job.decodeWorkers = 1;
    // Runs before the dated folder is worked out, so a changed output path is followed. The start
    // time must stay kStart, because the line below uses that constant and not the job's value.
    if (prepare)
        prepare(job);
    const fs::path dated = RepairedFolderFor(job.outputPath, kStart);
    FileSink sink(dated);
    JobControl control;
    const SaveJobResult result = source_.save(sink, job, control);

    // A scan that refuses the file leaves nothing to save.
    if (source_.scan() != platform::ScanOutcome::Ok) {
        EXPECT_TRUE(listed_.items.empty());
        EXPECT_EQ(result.outcome, SaveOutcome::NothingToSave);
        EXPECT_TRUE(fs::is_empty(output));
        return {};
    }
    // A damaged sample may hold mail that can be read only in part: it is written, and reported
    // as written in part, never as whole. Anything else ends the save complete.
    const bool inPartAllowed =
        damagedSample_ && result.outcome == SaveOutcome::CompletedWithItemsNotWritten;
    if (!inPartAllowed) {
        EXPECT_EQ(result.outcome, SaveOutcome::Completed) << result.reason;
    }
    // The checks below presuppose a save that ran to its end; after any other outcome they would
    // only repeat the failure noted above.
    if (result.outcome != SaveOutcome::Completed && !inPartAllowed)
        return {};
    EXPECT_EQ(result.repairedFolder, dated);
    EXPECT_EQ(result.counts.notWritten, 0u);
    // A whole save must therefore bring no item reports at all, and a partial one only reports of
    // mail written in part, whose number must then equal the job's own count.
    for (const SaveItemReport& report : result.items)
        if (!inPartAllowed || report.result.status != ItemSaveStatus::WrittenInPart)
            ADD_FAILURE() << "\"" << report.subject << "\": " << report.result.reason;
    if (inPartAllowed) {
        EXPECT_EQ(result.items.size(), result.counts.writtenInPart);
    }
    EXPECT_EQ(result.counts.filesWritten, mailsListed_.size());
    // Items of other kinds are passed over.
    const std::size_t otherKinds = listed_.items.size() - mailsListed_.size();
    EXPECT_EQ(result.counts.notMail, otherKinds);
    EXPECT_EQ(sink.files.size(), mailsListed_.size());
    expectOnlyMailFiles(output, dated, extension, mailsListed_.size());

    // A second decoder on the source, with the same index and scan procedure, gives the values to
    // compare with, independent of the decoding done by the job.
    OneItemSource decoding;
    EXPECT_TRUE(decoding.open(
        source_.path(), source_.index(),
        source_.advance() ? pst::ScanProcedure::Advance : pst::ScanProcedure::Normal, nullptr));
    std::vector<SavedMail> mails;
    for (const auto& [handle, file] : sink.files) {
        const auto it = mailsListed_.find({handle.node, handle.nid});
        if (it == mailsListed_.end()) {
            ADD_FAILURE() << file << " was saved for an item not listed as mail";
            continue;
        }
        const SeenItem& seen = *it->second;
        if (!seen.lostAndFound) {
            EXPECT_TRUE(endsWithFolders(file.parent_path().lexically_relative(dated),
                                        exportFoldersOf(seen)))
                << file << " is not in the folder of\n"
                << Describe(seen);
        }
        OneItem decoded = DecodeOneItem(source_.index(), decoding.decoder(), handle);
        if (!decoded.item) {
            ADD_FAILURE() << "not decoded again:\n" << Describe(seen);
            continue;
        }
        // Gathered from each report with this mail's node and nid; it stays empty for a mail that
        // has no report.
        std::vector<std::string> leftOut;
        for (const SaveItemReport& report : result.items)
            if (report.item.node == handle.node && report.item.nid == handle.nid)
                leftOut.insert(leftOut.end(), report.result.leftOut.begin(),
                               report.result.leftOut.end());
        // `seen` points into listed_, so a SavedMail must not be used after its SampleSave is
        // gone.
        mails.push_back({file, &seen, std::move(*decoded.item), std::move(leftOut)});
    }
    return mails;
}

// Call it after the test's last check, since a failure that comes later is not seen. The variable
// only has to exist; its value is not read.
void SampleSave::keepWhenFailed() {
    if (::testing::Test::HasFailure() && std::getenv("VELMARQ_KEEP_SAVED")) {
        dir_.keep();
        std::cout << "kept " << dir_.path() << "\n";
    }
}

bool holdsText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

std::optional<std::string> subjectOf(const pst::DecodedItem& item) {
    if (item.pMessage && item.pMessage->pSubject)
        return item.pMessage->pSubject->pszText;
    return std::nullopt;
}

Sender senderOf(const pst::DecodedItem& item) {
    return item.pMessage ? SenderOf(*item.pMessage) : Sender{};
}

// A run of white space is only noted, and its blank is written when the next character comes, so a
// run at the end adds nothing and one at the start is dropped: " a \r\n b " gives "a b". Other
// bytes pass unchanged, a UTF-8 no-break space included.
std::string collapsed(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// An HTML body that is present but empty counts as none, which lets rtfBodyOf go on to the RTF.
bool hasHtmlBody(const pst::DecodedItem& item) {
    return item.pMessage && item.pMessage->pszHtml && !item.pMessage->pszHtml->empty();
}

// Call only when hasHtmlBody is true: the message and its HTML are dereferenced without a test.
std::string htmlBodyOf(const pst::DecodedItem& item) {
    static const pst::CodePageConverter kConverter;
    const pst::MessagePropertyRecord& m = *item.pMessage;
    return HtmlBodyText(StoredHtml(m.pszHtml->bytes()), m.nInternetCodepage, kConverter);
}

std::optional<store::RtfContent> rtfBodyOf(const pst::DecodedItem& item) {
    if (!item.pMessage || hasHtmlBody(item))
        return std::nullopt;
    const std::optional<std::string> rtf = RtfTextOf(*item.pMessage);
    if (!rtf)
        return std::nullopt;
    return store::readRtf(*rtf);
}

}  // namespace velmarq::engine::test
