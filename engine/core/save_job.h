// The save job: the recovered mailbox, whole or by the folders checked in the folder tree, written
// into a new PST. The job's options are copied when it starts; it reports through the sink and
// returns its outcome and counts as a value.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine_records.h"
#include "engine/core/item_handle.h"
#include "engine/core/pdf_document_factory.h"
#include "platform/source_file.h"
#include "pst/ltp/decode_options.h"
#include "pst/text/code_page.h"
#include "store/mail_file/header_lines.h"
#include "store/model/mail_session.h"
#include "store/pst/pst_session.h"

namespace velmarq::engine {

// What the window asks to save; shared by every save job and the one-mail save.
enum SaveFormat : int {
    SAVE_FORMAT_NONE = -1,
    SAVE_ONE_MSG = 1,
    SAVE_ONE_EML = 2,
    SAVE_ONE_RTF = 3,
    SAVE_ONE_HTML = 4,
    SAVE_ONE_PDF = 5,
    SAVE_ALL_PST = 6,
    SAVE_ALL_MSG = 7,
    SAVE_ALL_EML = 8,
    SAVE_ALL_RTF = 9,
    SAVE_ALL_HTML = 10,
    SAVE_ALL_PDF = 11,
};

// Check states of the folder tree's boxes.
inline constexpr int kCheckUnchecked = 1;
inline constexpr int kCheckChecked = 2;
inline constexpr int kCheckPartly = 3;
inline constexpr int kCheckNoAnswer = -1;

// The check state of every folder of the folder tree, taken when the job starts: the user may go
// on clicking while the job runs. The first folder added with an id keeps its state.
class PartialSelection {
  public:
    void add(std::uint64_t nodeId, int state) { states_.try_emplace(nodeId, state); }
    std::optional<int> stateOf(std::uint64_t nodeId) const;
    bool empty() const { return states_.empty(); }

  private:
    std::unordered_map<std::uint64_t, int> states_;
};

// The state that decides whether a node is processed: the folder of its own id, else the folder of
// its parent id; an item whose parent id is 0, or whose ids match no folder, follows "Lost&Found".
// -1 once a stop is requested, so that nothing more is processed.
int FindFolderCheckState(const PartialSelection& selection, bool stopping, std::uint64_t nodeId,
                         std::uint64_t parentNodeId);
// For folders: -1 when the snapshot is empty or the parent id is 0, else the state of the folder
// of that id (-1 when there is none, or once a stop is requested).
int FindFolderCheckStateByKey(const PartialSelection& selection, bool stopping,
                              std::uint64_t nodeId, std::uint64_t parentNodeId);

// The local date and time a save started, as calendar fields (month 1-12, full year).
struct SaveStartTime {
    int day = 1, month = 1, year = 1970, hour = 0, minute = 0, second = 0;
};
SaveStartTime LocalSaveStartNow();

// How the job gets its store's session; the default writes a real PST.
using MailSessionFactory = std::function<std::unique_ptr<store::IMailSession>()>;

struct SaveJob {
    std::string sourcePath;
    const pst::CodePageConverter* converter = nullptr;  // null: the default code page
    SaveFormat format = SAVE_ALL_PST;
    // The new PST's path as the user chose it; for saves as files, a path in the chosen folder.
    std::filesystem::path outputPath;
    bool unicodeOutput = true;  // false: the older ANSI layout (2 GB at most)
    // Folders checked in the folder tree; none: the whole mailbox.
    std::optional<PartialSelection> partialSelection;
    SaveStartTime startTime;
    // The labels of the header block of RTF and HTML files and of the header lines of PDFs.
    store::HeaderLabels labels;
    // PDFs: the logo's JPEG bytes for the top of every page (none: no logo and no company line),
    // and how a document is made (null: the document drawn with cairo and pango).
    std::vector<std::uint8_t> logoJpeg;
    PdfDocumentFactory makePdfDocument;
    // The store's options (tests plant output failures through wrapOutput, which also wraps
    // every file of a save as files) and, when set, a factory used instead of the real writer.
    store::PstSessionOptions sessionOptions;
    MailSessionFactory makeSession;
    // Threads that decode items ahead of the one that writes them: 0 for one per core, 1 for
    // none. The output is the same whatever the number.
    unsigned decodeWorkers = 0;
    // The most one node's decode may hold (tests set a smaller one). Attachment contents larger
    // than this are read block by block into temporary files beside the output, and written
    // from there in pieces.
    std::uint64_t maxBytesPerNode = pst::DecodeOptions{}.maxBytesPerNode;
    // The source as the scan read it (the index's sourceIdentity()): a file that changed since
    // is a read failure. None: not checked.
    std::optional<platform::SourceIdentity> scannedSource{};
};

// The all-mail saves as files: MSG, EML, RTF, HTML and PDF.
bool IsMailFileSave(SaveFormat format);
// Formats that name a mail's attachments without their contents (RTF and HTML).
bool NamesAttachmentsOnly(SaveFormat format);

enum class SaveOutcome {
    Completed,                     // every item the walk reached was written
    CompletedWithItemsNotWritten,  // the walk ended, but some items were not written, or
                                   // written in part (listed)
    Stopped,               // a stop request ended the walk; what was written is a valid file
    Failed,                // the output could not be written; no file is left at its name
    SourceUnreadable,      // the source could not be opened; nothing was sent
    NothingToSave,         // the index holds no node; no file is made
    FormatNotAvailableYet  // a format this build cannot save
};

// Why a save failed, for the shell's message.
enum class SaveFailure {
    None,
    StoreNotCreated,  // the output file could not be made
    OutputFile,       // a write, the disk or the finalize failed
    AnsiSizeLimit,    // the ANSI layout's 2 GB limit: the Unicode layout has none
    NoTopFolder,      // the new store has no top folder
    DatedFolder,      // the dated folder of a save as files could not be made
    SourceRead,       // a read of the source failed, or found it shorter than when opened
};

struct SaveItemReport {
    ItemHandle item;  // the source item (its parent's, for an embedded one)
    std::uint32_t kind = 0;
    std::string subject;  // a folder's name
    ItemSaveResult result;
    bool folder = false;  // a folder the new store holds in part (its name)
};

struct SaveCounts {
    std::array<std::uint64_t, 15> writtenByKind{};  // written whole, indexed by pst::ItemKind
    std::uint64_t embeddedWritten = 0;
    std::uint64_t writtenInPart = 0;  // written with something left out; not in writtenByKind
    std::uint64_t notWritten = 0;
    // Of notWritten: items that could not be read from the source (their node did not decode, or
    // they were not reached once a read of the source failed).
    std::uint64_t notRead = 0;
    std::uint64_t nodesNotDecoded = 0;
    std::uint64_t withoutWriter = 0;  // items of a kind that has no writer
    std::uint64_t notSelected = 0;    // message nodes the partial selection passed over
    std::uint64_t notMail = 0;        // items a save as files passes over: only mail is saved
    std::uint64_t filesWritten = 0;   // files a save as files made
    // Items (each counted among the written in part too) and folders saved into an ANSI file
    // with text its code page lacks replaced.
    std::uint64_t textReplaced = 0;
    std::uint64_t written() const;  // written whole, every kind, embedded items not included
    SaveCounts& operator+=(const SaveCounts& more);
};

struct SaveJobResult {
    SaveOutcome outcome = SaveOutcome::Completed;
    SaveFailure failure = SaveFailure::None;
    std::string reason;                    // the system's cause of a failure
    std::filesystem::path failedFile;      // the file a failure was of, under its final name
    std::filesystem::path pstPath;         // the path the new PST was given
    std::filesystem::path repairedFolder;  // the dated folder of file saves
    SaveCounts counts;
    std::vector<SaveItemReport> items;  // items (and folders) not written or written in part
    // Export folders of a save as files that could not be made, each once; their mails are
    // among the items not written.
    std::vector<std::string> folderFailures;
};

// The outcome of a save whose walk ran to its end: Completed only when no item was left out or
// written in part and no text was replaced.
SaveOutcome CompletedOutcomeOf(const SaveCounts& counts);

// The first free name: the path itself, else its stem (the path without its last four
// characters) followed by 1, 2, ... and ".pst". Any directory entry counts as taken.
std::filesystem::path UniqueOutputPath(const std::filesystem::path& path);
// "<the output's folder>/repaired {d_m_y_h_m_s}/", not zero-padded.
std::filesystem::path RepairedFolderFor(const std::filesystem::path& outputPath,
                                        const SaveStartTime& start);

}  // namespace velmarq::engine
