// Mail of a real sample file saved as files by the save job, each file tied to the listed mail it
// holds and that mail decoded again from the source, for the tests that read the files back; and
// the mail's values as those tests compare them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/write/message_parts.h"
#include "pst/item/decoded_item.h"
#include "store/rtf/rtf_reader.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {

// One saved mail: its file, the listed item and the item decoded from the source.
struct SavedMail {
    std::filesystem::path file;
    const SeenItem* seen = nullptr;
    pst::DecodedItem item;
    // What the save's report says the mail was written without (a damaged sample's mail whose
    // attachment could not be read): its attachments are then not held against the source's.
    std::vector<std::string> leftOut;
};

std::string describe(const SavedMail& mail);

// Files below the dated folder, in the order they appear; the file a written mail's report
// follows is that mail's (the job reports each mail right after its file is in place).
class FileSink : public RecordingSink {
  public:
    explicit FileSink(std::filesystem::path dated) : dated_(std::move(dated)) {}

    void ItemDone(const ItemDoneRecord& item) override;

    std::vector<std::pair<ItemHandle, std::filesystem::path>> files;

  private:
    std::filesystem::path dated_;
    std::set<std::filesystem::path> known_;
};

// A sample scanned and listed, then all its mail saved as files by the save job.
class SampleSave {
  public:
    SampleSave(const std::string& fixture, bool advance);

    // Saves all mail in the format, with the job as prepare leaves it, and checks the save: one
    // file per listed mail with that extension, in the folders of its mail, nothing else in the
    // output. The mails saved, each with its file; none when the scan refused the file.
    std::vector<SavedMail> save(SaveFormat format, std::string_view extension,
                                const std::function<void(SaveJob&)>& prepare = {});
    // A folder for the readers' own files.
    std::filesystem::path work() const { return dir_.path() / "readers"; }
    // Keeps the files of a failed test when VELMARQ_KEEP_SAVED is set.
    void keepWhenFailed();

  private:
    ScannedPst source_;
    StoreReading listed_;
    bool damagedSample_;  // a sample under damaged/ or flipped/
    velmarq::test::TempDir dir_;
    std::map<std::pair<pst::NodeIndex, std::uint64_t>, const SeenItem*> mailsListed_;
};

bool holdsText(const std::optional<std::string>& text);
std::optional<std::string> subjectOf(const pst::DecodedItem& item);
Sender senderOf(const pst::DecodedItem& item);
// Runs of white space as one blank, none at either end.
std::string collapsed(std::string_view text);
bool hasHtmlBody(const pst::DecodedItem& item);
// The text of the HTML body as the writers take it.
std::string htmlBodyOf(const pst::DecodedItem& item);
// The mail's RTF body, which the writers keep only when there is no HTML body.
std::optional<store::RtfContent> rtfBodyOf(const pst::DecodedItem& item);

}  // namespace velmarq::engine::test
